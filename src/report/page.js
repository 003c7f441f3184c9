// The script of the model report: builds the page from the model's data
// (the element "model-data") and draws its views from the packed arrays
// (elements "array-N": zlib in base64, inflated by the browser's
// DecompressionStream). Node and element indices are shown 1-based.
// window.modelReport gives scripts (the tests) the view's state, what was
// drawn and a way to change the view.
'use strict';
(function () {
  const M = JSON.parse(document.getElementById('model-data').textContent);
  const G = M.grid || null;
  const fields = M.fields || [];
  const fieldOf = Object.fromEntries(fields.map((f) => [f.name, f]));
  const root = document.getElementById('report');

  // ---- small helpers -------------------------------------------------
  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (k === 'class') e.className = v;
      else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
      else e.setAttribute(k, v);
    }
    for (const c of children) {
      if (c === null || c === undefined) continue;
      e.append(c instanceof Node ? c : String(c));
    }
    return e;
  }
  function num(v, digits) {
    if (v === null || v === undefined || Number.isNaN(v)) return '–';
    if (typeof v !== 'number') return String(v);
    if (Number.isInteger(v) && Math.abs(v) < 1e15) return String(v);
    const s = v.toPrecision(digits || 6);
    return String(Number(s));
  }
  const unitSuffix = (u) => (u ? ' ' + u : '');

  // ---- the packed arrays ---------------------------------------------
  const decoded = new Map();
  async function inflate(id) {
    const text = document.getElementById(id).textContent;
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).arrayBuffer();
  }
  function arrayIndex(period, name) {
    const p = M.periods[period];
    return p && p.arrays && name in p.arrays ? p.arrays[name] : -1;
  }
  function loadArray(index) {
    if (!decoded.has(index)) {
      decoded.set(index, inflate('array-' + index).then((buf) =>
        M.array_types[index] === 'u' ? new Uint8Array(buf) : new Float32Array(buf)));
    }
    return decoded.get(index);
  }
  const fieldArray = (period, name) => loadArray(arrayIndex(period, name));

  // ---- colours -------------------------------------------------------
  const ramp = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
  function rampColour(t) {
    t = Math.min(1, Math.max(0, t)) * (ramp.length - 1);
    const i = Math.min(ramp.length - 2, Math.floor(t));
    const f = t - i;
    const a = ramp[i], b = ramp[i + 1];
    return [0, 1, 2].map((c) => Math.round(a[c] + (b[c] - a[c]) * f));
  }
  const palette = [[230, 230, 230], [198, 40, 40], [46, 125, 50], [239, 143, 0], [21, 101, 192],
    [142, 36, 170], [0, 131, 143], [109, 76, 65], [96, 96, 96]];
  const categoryColour = (v) => palette[v % palette.length];
  const css = (c) => `rgb(${c[0]},${c[1]},${c[2]})`;
  const noValue = [245, 245, 245];
  const inactiveColour = [200, 200, 200];

  // The colour scale of a field's array (over every layer): its finite
  // range, log10 for a log field.
  function scaleOf(field, values) {
    if (field.categories) return { categories: field.categories };
    let lo = Infinity, hi = -Infinity;
    for (let n = 0; n < values.length; n++) {
      let v = values[n];
      if (!Number.isFinite(v) || (field.log && v <= 0)) continue;
      if (field.log) v = Math.log10(v);
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    if (lo > hi) return { empty: true, log: field.log };
    return { lo, hi, log: field.log };
  }
  function colourOf(scale, v) {
    if (scale.categories) return v === 255 ? noValue : categoryColour(v);
    if (!Number.isFinite(v) || scale.empty || (scale.log && v <= 0)) return null;
    const x = scale.log ? Math.log10(v) : v;
    return rampColour(scale.hi > scale.lo ? (x - scale.lo) / (scale.hi - scale.lo) : 0.5);
  }

  // ---- page structure ------------------------------------------------
  const titleLines = (M.title || '').split('\n').map((s) => s.trim()).filter((s) => s);
  document.title = titleLines[0] || M.file;
  root.append(el('h1', { id: 'title' }, titleLines[0] || M.file));
  for (const line of titleLines.slice(1)) root.append(el('p', { class: 'subtitle' }, line));
  root.append(el('p', { class: 'subtitle' }, 'Data file ', el('code', {}, M.file),
    M.flow_only === undefined ? '' : ` · ${M.flow_only ? 'flow only' : 'flow and transport'}` +
    `${M.steady_flow ? ', steady flow' : ''}${M.free_surface ? ', free surface' : ''}`));
  root.append(el('nav', {}, el('a', { href: '#summary' }, 'Summary'),
    el('a', { href: '#messages' }, 'Messages'), el('a', { href: '#views' }, 'Plan and section'),
    el('a', { href: '#view3d' }, '3-D view')));

  // Summary.
  const summary = el('section', { id: 'summary' }, el('h2', {}, 'Summary'));
  root.append(summary);
  if (G) {
    const u = M.units;
    const axisRow = (name, c, unitName) => {
      let lo = Infinity, hi = -Infinity;
      for (let i = 1; i < c.length; i++) {
        lo = Math.min(lo, c[i] - c[i - 1]);
        hi = Math.max(hi, c[i] - c[i - 1]);
      }
      return el('tr', {}, el('td', { class: 'text' }, name), el('td', {}, c.length),
        el('td', {}, num(c[0])), el('td', {}, num(c[c.length - 1])),
        el('td', {}, c.length > 1 ? `${num(lo)} – ${num(hi)}` : '–'),
        el('td', { class: 'text' }, unitName));
    };
    summary.append(el('h3', {}, 'Grid'), el('table', { id: 'grid-table' },
      el('tr', {}, el('th', { class: 'text' }, 'axis'), el('th', {}, 'nodes'), el('th', {}, 'from'),
        el('th', {}, 'to'), el('th', {}, 'spacing'), el('th', { class: 'text' }, 'unit')),
      axisRow('x', G.x, u.horizontal), axisRow('y', G.y, u.horizontal), axisRow('z', G.z, u.vertical)));
    summary.append(el('p', {}, `${G.nx} × ${G.ny} × ${G.nz} = ${G.nx * G.ny * G.nz} nodes, ` +
      `${Math.max(0, G.nx - 1) * Math.max(0, G.ny - 1) * Math.max(0, G.nz - 1)} elements.`));
    const unitTable = el('table', { id: 'units-table' },
      el('tr', {}, el('th', { class: 'text' }, 'quantity'), el('th', { class: 'text' }, 'unit')));
    const unitNames = { time: 'time', horizontal: 'horizontal grid', vertical: 'vertical grid',
      head: 'head', k: 'hydraulic conductivity', storage: 'specific storage', flux: 'flux',
      leaky_k: 'leaky conductivity', well_pumpage: 'well pumpage', well_diameter: 'well diameter' };
    for (const [k, label] of Object.entries(unitNames)) {
      unitTable.append(el('tr', {}, el('td', { class: 'text' }, label), el('td', { class: 'text' }, u[k])));
    }
    summary.append(el('h3', {}, 'Units'), unitTable);
  }
  const S = M.summary;
  summary.append(el('p', { id: 'run-state' }, `The run ended in period ${S.last_period} with ` +
    `${S.counted_errors} counted input error${S.counted_errors === 1 ? '' : 's'}.`));
  if (S.periods.length) {
    const keys = [['active_elements', 'active elements'], ['specified_nodes', 'specified'],
      ['flux_nodes', 'flux'], ['leaky_nodes', 'leaky'], ['river_nodes', 'river'],
      ['river_pieces', 'river pieces']];
    const t = el('table', { id: 'periods-table' }, el('tr', {}, el('th', {}, 'period'),
      el('th', {}, `time step (${M.units ? M.units.time : ''})`),
      el('th', {}, `end (${M.units ? M.units.time : ''})`), el('th', {}, 'nodes'),
      ...keys.map(([, l]) => el('th', {}, l)), el('th', {}, 'wells')));
    S.periods.forEach((p, n) => {
      const P = M.periods[n] || {};
      const cell = (key, v) => el('td', { 'data-period': p.period, 'data-key': key }, v);
      t.append(el('tr', {}, cell('period', p.period), cell('time_step', num(P.time_step)),
        cell('time_end', num(P.time_end)), cell('nodes', p.nodes),
        ...keys.map(([k]) => cell(k, p[k])), cell('wells', p.wells.length)));
    });
    summary.append(el('h3', {}, 'Periods'), t);
    const wt = el('table', { id: 'wells-table' }, el('tr', {}, el('th', {}, 'period'),
      el('th', {}, 'well'), el('th', { class: 'text' }, 'description'), el('th', {}, 'line'),
      el('th', {}, 'x'), el('th', {}, 'y'), el('th', {}, `rate (${M.units ? M.units.well_pumpage : ''})`),
      el('th', { class: 'text' }, 'screens (top – bottom)'), el('th', {}, 'screened nodes')));
    let anyWell = false;
    M.periods.forEach((P) => {
      for (const w of P.wells) {
        anyWell = true;
        wt.append(el('tr', { 'data-period': P.period, 'data-well': w.number },
          el('td', {}, P.period), el('td', {}, w.number), el('td', { class: 'text' }, w.description),
          el('td', {}, w.line || '–'), el('td', {}, num(w.x)), el('td', {}, num(w.y)),
          el('td', { 'data-key': 'rate' }, num(w.rate)),
          el('td', { class: 'text' }, w.screens.map((s) => `${num(s[0])} – ${num(s[1])}`).join(', ')),
          el('td', { 'data-key': 'nodes' }, w.nodes.length)));
      }
    });
    if (anyWell) summary.append(el('h3', {}, 'Wells'), wt);
    const media = S.periods[0].media;
    if (media.length) {
      const mt = el('table', { id: 'media-table' }, el('tr', {}, el('th', {}, 'MEDIA definition'),
        el('th', {}, 'line'), el('th', {}, 'elements'), el('th', { class: 'text' }, '')));
      for (const e of media) {
        mt.append(el('tr', {}, el('td', {}, e.definition), el('td', {}, e.line),
          el('td', { 'data-key': 'elements' }, e.elements),
          el('td', { class: 'text' }, e.masked ? 'in its zone; a mask chooses among them' : '')));
      }
      summary.append(el('h3', {}, 'Media definitions'), mt);
    }
  } else {
    summary.append(el('p', { class: 'empty' }, 'No simulation period was built: see the messages.'));
  }

  // Messages, by severity.
  const messages = el('section', { id: 'messages' }, el('h2', {}, 'Messages'));
  root.append(messages);
  const severities = [['error', 'Errors'], ['warning', 'Warnings'], ['note', 'Notes']];
  for (const [sev, heading] of severities) {
    const list = M.diagnostics.filter((d) => d.severity === sev);
    const group = el('div', { id: 'messages-' + sev, 'data-count': list.length },
      el('h3', {}, `${heading} (${list.length})`));
    for (const d of list) {
      const where = d.line ? `${d.file}:${d.line}` : d.file;
      const box = el('div', { class: 'message ' + sev },
        el('span', { class: 'severity' }, sev), el('span', { class: 'where' }, where), ': ',
        d.message.split('\n')[0]);
      const rest = d.message.split('\n').slice(1).map((s) => s.trim()).filter((s) => s);
      for (const r of rest) box.append(el('div', {}, r));
      const quoted = d.echoed.length ? d.echoed : d.source ? [d.source] : [];
      if (quoted.length) box.append(el('pre', {}, quoted.join('\n')));
      for (const n of d.notes) box.append(el('div', { class: 'note-text' }, 'note: ' + n));
      if (d.period > 1) box.append(el('div', { class: 'caption' }, `period ${d.period}, ${d.stage}`));
      group.append(box);
    }
    if (!list.length) group.append(el('p', { class: 'empty' }, 'none'));
    messages.append(group);
  }

  // ---- plan and section ----------------------------------------------
  const state = { period: 0, field: 'kx', layer: 0, axis: 'x', row: 0, column: 0 };
  const views = el('section', { id: 'views' }, el('h2', {}, 'Plan and section'));
  root.append(views);
  const drawn = { plan: null, section: null };
  let firstDraw = null;
  const ready = { resolve: null };
  const readyPromise = new Promise((r) => { ready.resolve = r; });

  if (!G || !M.periods.length) {
    views.append(el('p', { class: 'empty' }, 'No grid to draw.'));
    ready.resolve();
  } else {
    const nx = G.nx, ny = G.ny, nz = G.nz, nxy = nx * ny;
    if (nx < 2 || ny < 2) state.field = 'initial_head';
    // The faces of the node cells along an axis (halfway to the next node).
    const faces = (c) => c.map((v, i) => (i === 0 ? v : (c[i - 1] + v) / 2)).concat([c[c.length - 1]]);
    const nodeFaces = { x: faces(G.x), y: faces(G.y), z: faces(G.z) };
    const span = (c) => [c[0], c[c.length - 1]];
    const periodSel = el('select', { id: 'period' }, ...M.periods.map((P, n) =>
      el('option', { value: n }, `period ${P.period} (to ${num(P.time_end)} ${M.units.time})`)));
    const fieldSel = el('select', { id: 'field' }, ...fields.map((f) =>
      el('option', { value: f.name }, f.label)));
    fieldSel.value = state.field;
    const layerIn = el('input', { id: 'layer', type: 'range', min: 0, max: nz - 1, value: 0 });
    const layerText = el('span', { id: 'layer-text' });
    const axisSel = el('select', { id: 'axis' }, el('option', { value: 'x' }, 'along a row (x–z)'),
      el('option', { value: 'y' }, 'along a column (y–z)'));
    const lineIn = el('input', { id: 'line', type: 'range', min: 0, max: ny - 1, value: 0 });
    const lineText = el('span', { id: 'line-text' });
    views.append(el('div', { class: 'controls' }, el('label', {}, 'Period ', periodSel),
      el('label', {}, 'Array ', fieldSel), el('label', {}, 'Layer ', layerIn, ' ', layerText),
      el('label', {}, 'Section ', axisSel), el('label', {}, lineIn, ' ', lineText)));
    const legend = el('div', { class: 'legend', id: 'legend' });
    views.append(legend);
    const width = Math.min(760, Math.max(420, root.clientWidth * 0.6 || 640));
    const [x0, x1] = span(G.x), [y0, y1] = span(G.y), [z0, z1] = span(G.z);
    const aspect = (y1 - y0) / Math.max(x1 - x0, 1e-30);
    const planW = Math.round(width), planH = Math.round(Math.min(640, Math.max(160, width * aspect)));
    const plan = el('canvas', { id: 'plan', width: planW, height: planH });
    const section = el('canvas', { id: 'section', width: planW, height: 260 });
    const hover = el('div', { id: 'hover' }, 'Point at the plan or the section for values.');
    views.append(el('div', { class: 'views' },
      el('div', { class: 'view' }, el('div', { class: 'caption', id: 'plan-caption' }), plan,
        el('div', { class: 'caption', id: 'section-caption' }), section),
      el('div', { class: 'view', style: 'flex:1;min-width:260px' }, hover,
        el('div', { class: 'caption' }, 'Click the plan to put the section through that row or ' +
          'column. Wells are red markers (their screens red in the section), river pieces blue; ' +
          'grey: inactive; pale: no value given.'))));

    const pad = 8;
    const planMap = {
      sx: (planW - 2 * pad) / Math.max(x1 - x0, 1e-30), sy: (planH - 2 * pad) / Math.max(y1 - y0, 1e-30),
    };
    const px = (x) => pad + (x - x0) * planMap.sx;
    const py = (y) => planH - pad - (y - y0) * planMap.sy;
    const secMap = () => {
      const h0 = state.axis === 'x' ? x0 : y0, h1 = state.axis === 'x' ? x1 : y1;
      return { h0, h1, sh: (planW - 2 * pad) / Math.max(h1 - h0, 1e-30), sz: (260 - 2 * pad) / Math.max(z1 - z0, 1e-30) };
    };
    // The index whose interval [c[i], c[i+1]) holds v, or -1.
    function locate(c, v) {
      if (v < c[0] || v > c[c.length - 1]) return -1;
      let lo = 0, hi = c.length - 1;
      while (hi - lo > 1) {
        const mid = (lo + hi) >> 1;
        if (c[mid] <= v) lo = mid; else hi = mid;
      }
      return lo;
    }
    const field = () => fieldOf[state.field];
    const isElement = () => field().where === 'element';
    // The layer of elements of a node layer: the one above it, the top
    // node layer taking the top elements.
    const elementLayer = (k) => Math.min(k, nz - 2);

    async function current() {
      const f = field();
      const values = await fieldArray(state.period, f.name);
      const mask = await fieldArray(state.period, isElement() ? 'active' : 'node_active');
      const key = state.period + ':' + f.name;
      if (!current.scales.has(key)) current.scales.set(key, scaleOf(f, values));
      return { f, values, mask, scale: current.scales.get(key) };
    }
    current.scales = new Map();

    function colourAt(c, n) {
      const masked = c.mask[n] === 0 && !c.f.categories;
      if (masked) return inactiveColour;
      return colourOf(c.scale, c.values[n]) || noValue;
    }

    function drawLegend(c) {
      legend.textContent = '';
      if (c.scale.categories) {
        const present = new Set(c.values);
        c.scale.categories.forEach((name, v) => {
          if (!present.has(v)) return;
          legend.append(el('span', {}, el('span', { class: 'swatch', style: `background:${css(categoryColour(v))}` }), name));
        });
        return;
      }
      if (c.scale.empty) { legend.append(el('span', { class: 'empty' }, 'no value given in this period')); return; }
      const bar = el('canvas', { width: 200, height: 12 });
      const g = bar.getContext('2d');
      for (let i = 0; i < 200; i++) { g.fillStyle = css(rampColour(i / 199)); g.fillRect(i, 0, 1, 12); }
      const val = (x) => num(c.scale.log ? 10 ** x : x, 4);
      legend.append(el('span', { id: 'legend-low' }, val(c.scale.lo)), bar,
        el('span', { id: 'legend-high' }, val(c.scale.hi)),
        el('span', {}, `${c.f.unit}${c.scale.log ? ' (log scale)' : ''}`),
        el('span', {}, el('span', { class: 'swatch', style: `background:${css(inactiveColour)}` }), 'inactive'));
    }

    // Marching squares over a node layer of heads: line pieces per level.
    function contours(g, values, k, mask) {
      let lo = Infinity, hi = -Infinity;
      for (let n = k * nxy; n < (k + 1) * nxy; n++) {
        const v = values[n];
        if (Number.isFinite(v)) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
      }
      if (!(hi > lo)) return 0;
      const levels = 10, step = (hi - lo) / levels;
      let pieces = 0;
      g.strokeStyle = 'rgba(0,0,0,0.75)';
      g.lineWidth = 1;
      g.beginPath();
      for (let j = 0; j + 1 < ny; j++) {
        for (let i = 0; i + 1 < nx; i++) {
          const n = k * nxy + j * nx + i;
          const ids = [n, n + 1, n + 1 + nx, n + nx];
          const v = ids.map((m) => values[m]);
          if (!v.every(Number.isFinite) || ids.some((m) => mask[m] === 0)) continue;
          const xs = [G.x[i], G.x[i + 1], G.x[i + 1], G.x[i]];
          const ys = [G.y[j], G.y[j], G.y[j + 1], G.y[j + 1]];
          for (let l = 1; l < levels; l++) {
            const h = lo + l * step;
            const cut = [];
            for (let e = 0; e < 4; e++) {
              const a = v[e], b = v[(e + 1) % 4];
              if ((a < h) !== (b < h)) {
                const t = (h - a) / (b - a);
                cut.push([xs[e] + t * (xs[(e + 1) % 4] - xs[e]), ys[e] + t * (ys[(e + 1) % 4] - ys[e])]);
              }
            }
            for (let q = 0; q + 1 < cut.length; q += 2) {
              g.moveTo(px(cut[q][0]), py(cut[q][1]));
              g.lineTo(px(cut[q + 1][0]), py(cut[q + 1][1]));
              pieces++;
            }
          }
        }
      }
      g.stroke();
      return pieces;
    }

    async function drawPlan() {
      const c = await current();
      const g = plan.getContext('2d');
      g.fillStyle = '#fff';
      g.fillRect(0, 0, planW, planH);
      const element = isElement();
      const k = element ? elementLayer(state.layer) : state.layer;
      const xs = element ? G.x : nodeFaces.x, ys = element ? G.y : nodeFaces.y;
      const ni = element ? nx - 1 : nx, nj = element ? ny - 1 : ny;
      let sum = 0, count = 0;
      for (let j = 0; j < nj; j++) {
        const top = py(ys[j + 1]), bottom = py(ys[j]);
        for (let i = 0; i < ni; i++) {
          const n = k * nxy + j * nx + i;
          const v = c.values[n];
          if (Number.isFinite(v)) { sum += v; count++; }
          g.fillStyle = css(colourAt(c, n));
          const left = px(xs[i]);
          g.fillRect(Math.floor(left), Math.floor(top), Math.ceil(px(xs[i + 1]) - left) + 1, Math.ceil(bottom - top) + 1);
        }
      }
      if (c.f.contours) contours(g, c.values, state.layer, await fieldArray(state.period, 'node_active'));
      const P = M.periods[state.period];
      // Rivers: centre lines, and the pieces of this layer's cells.
      g.strokeStyle = 'rgba(21,101,192,0.9)';
      g.fillStyle = 'rgba(21,101,192,0.35)';
      for (const piece of P.river_pieces) {
        if (Math.floor(piece.node / nxy) !== state.layer) continue;
        for (const ring of piece.contours) {
          g.beginPath();
          for (let q = 0; q < ring.length; q += 2) g.lineTo(px(ring[q]), py(ring[q + 1]));
          g.closePath();
          g.fill();
          g.stroke();
        }
      }
      g.lineWidth = 1.5;
      for (const r of P.rivers) {
        g.beginPath();
        for (const [x, y] of r.points) g.lineTo(px(x), py(y));
        g.stroke();
      }
      g.lineWidth = 1;
      for (const w of P.wells) {
        g.beginPath();
        g.arc(px(w.x), py(w.y), 4, 0, 2 * Math.PI);
        g.fillStyle = '#d32f2f';
        g.fill();
        g.strokeStyle = '#fff';
        g.stroke();
        g.fillStyle = '#000';
        g.font = '11px sans-serif';
        g.fillText(String(w.number), px(w.x) + 6, py(w.y) - 4);
      }
      // The section's line.
      g.strokeStyle = 'rgba(0,0,0,0.6)';
      g.setLineDash([5, 4]);
      g.beginPath();
      if (state.axis === 'x') { const y = py(G.y[state.row]); g.moveTo(pad, y); g.lineTo(planW - pad, y); }
      else { const x = px(G.x[state.column]); g.moveTo(x, pad); g.lineTo(x, planH - pad); }
      g.stroke();
      g.setLineDash([]);
      const zText = element ? `elements between z = ${num(G.z[k])} and ${num(G.z[k + 1])}`
        : `nodes at z = ${num(G.z[k])}`;
      layerText.textContent = `${state.layer + 1} of ${nz}`;
      document.getElementById('plan-caption').textContent =
        `Plan: ${c.f.label}, layer ${state.layer + 1} (${zText} ${M.units.vertical}), period ${P.period}`;
      drawLegend(c);
      drawn.plan = { field: c.f.name, period: state.period, layer: state.layer, sum, count };
    }

    async function drawSection() {
      const c = await current();
      const g = section.getContext('2d');
      const H = section.height;
      g.fillStyle = '#fff';
      g.fillRect(0, 0, planW, H);
      const s = secMap();
      const ph = (h) => pad + (h - s.h0) * s.sh;
      const pz = (z) => H - pad - (z - z0) * s.sz;
      const element = isElement();
      const alongX = state.axis === 'x';
      const hs = alongX ? (element ? G.x : nodeFaces.x) : (element ? G.y : nodeFaces.y);
      const zs = element ? G.z : nodeFaces.z;
      const nh = element ? (alongX ? nx - 1 : ny - 1) : (alongX ? nx : ny);
      const nk = element ? nz - 1 : nz;
      const fixed = alongX ? (element ? Math.min(state.row, ny - 2) : state.row)
        : (element ? Math.min(state.column, nx - 2) : state.column);
      let sum = 0, count = 0;
      for (let k = 0; k < nk; k++) {
        const top = pz(zs[k + 1]), bottom = pz(zs[k]);
        for (let h = 0; h < nh; h++) {
          const n = alongX ? k * nxy + fixed * nx + h : k * nxy + h * nx + fixed;
          const v = c.values[n];
          if (Number.isFinite(v)) { sum += v; count++; }
          g.fillStyle = css(colourAt(c, n));
          const left = ph(hs[h]);
          g.fillRect(Math.floor(left), Math.floor(top), Math.ceil(ph(hs[h + 1]) - left) + 1, Math.ceil(bottom - top) + 1);
        }
      }
      // Wells whose column lies in the section: their screens.
      const P = M.periods[state.period];
      g.lineWidth = 3;
      g.strokeStyle = '#d32f2f';
      for (const w of P.wells) {
        const i = locate(nodeFaces.x, w.x), j = locate(nodeFaces.y, w.y);
        if (alongX ? j !== state.row : i !== state.column) continue;
        const h = ph(alongX ? w.x : w.y);
        for (const [top, bottom] of w.screens) {
          g.beginPath();
          g.moveTo(h, pz(top));
          g.lineTo(h, pz(bottom));
          g.stroke();
        }
      }
      g.lineWidth = 1;
      const ve = (s.sz / s.sh);
      const lineName = alongX ? `row ${state.row + 1} (y = ${num(G.y[state.row])})`
        : `column ${state.column + 1} (x = ${num(G.x[state.column])})`;
      lineText.textContent = alongX ? `row ${state.row + 1} of ${ny}` : `column ${state.column + 1} of ${nx}`;
      document.getElementById('section-caption').textContent =
        `Section along ${lineName}, ${c.f.label}; vertical exaggeration ${num(ve, 3)}` +
        (M.units.vertical !== M.units.horizontal ? ` (${M.units.vertical} against ${M.units.horizontal})` : '');
      drawn.section = { field: c.f.name, period: state.period, axis: state.axis,
        line: alongX ? state.row : state.column, sum, count };
    }

    let pending = Promise.resolve();
    function redraw() {
      pending = pending.then(async () => {
        await drawPlan();
        await drawSection();
        if (view3d.shown) await view3d.update();
        if (firstDraw === null) { firstDraw = performance.now(); ready.resolve(); }
      }).catch((e) => { hover.textContent = 'Drawing failed: ' + e.message; ready.resolve(); });
      return pending;
    }

    // What the pointer is over: the node or element and its value.
    async function describe(where, i, j, k) {
      const c = await current();
      const n = k * nxy + j * nx + i;
      const v = c.values[n];
      const f = c.f;
      const value = f.categories ? (f.categories[v] || 'none') : `${num(v)}${unitSuffix(f.unit)}`;
      const u = M.units;
      if (where === 'element') {
        const cx = (G.x[i] + G.x[i + 1]) / 2, cy = (G.y[j] + G.y[j + 1]) / 2, cz = (G.z[k] + G.z[k + 1]) / 2;
        return `element (${i + 1}, ${j + 1}, ${k + 1})${c.mask[n] === 0 ? ', inactive' : ''}\n` +
          `centre x = ${num(cx)} ${u.horizontal}, y = ${num(cy)} ${u.horizontal}, z = ${num(cz)} ${u.vertical}\n` +
          `${f.label}: ${value}`;
      }
      return `node (${i + 1}, ${j + 1}, ${k + 1})${c.mask[n] === 0 ? ', inactive' : ''}\n` +
        `x = ${num(G.x[i])} ${u.horizontal}, y = ${num(G.y[j])} ${u.horizontal}, z = ${num(G.z[k])} ${u.vertical}\n` +
        `${f.label}: ${value}`;
    }
    function planIndex(ev) {
      const r = plan.getBoundingClientRect();
      const x = x0 + (ev.clientX - r.left - pad) / planMap.sx;
      const y = y0 + (planH - pad - (ev.clientY - r.top)) / planMap.sy;
      const element = isElement();
      const i = element ? locate(G.x, x) : locate(nodeFaces.x, x);
      const j = element ? locate(G.y, y) : locate(nodeFaces.y, y);
      return { i: Math.min(i, element ? nx - 2 : nx - 1), j: Math.min(j, element ? ny - 2 : ny - 1), ok: i >= 0 && j >= 0 };
    }
    plan.addEventListener('mousemove', async (ev) => {
      const p = planIndex(ev);
      if (!p.ok) return;
      const element = isElement();
      hover.textContent = await describe(field().where, p.i, p.j, element ? elementLayer(state.layer) : state.layer);
    });
    plan.addEventListener('click', (ev) => {
      const p = planIndex(ev);
      if (!p.ok) return;
      if (state.axis === 'x') state.row = p.j; else state.column = p.i;
      lineIn.value = state.axis === 'x' ? state.row : state.column;
      redraw();
    });
    section.addEventListener('mousemove', async (ev) => {
      const r = section.getBoundingClientRect();
      const s = secMap();
      const h = s.h0 + (ev.clientX - r.left - pad) / s.sh;
      const z = z0 + (section.height - pad - (ev.clientY - r.top)) / s.sz;
      const element = isElement();
      const alongX = state.axis === 'x';
      const hc = element ? (alongX ? G.x : G.y) : (alongX ? nodeFaces.x : nodeFaces.y);
      let a = locate(hc, h), k = locate(element ? G.z : nodeFaces.z, z);
      if (a < 0 || k < 0) return;
      a = Math.min(a, hc.length - 2 - (element ? 0 : 0));
      if (!element) a = Math.min(a, (alongX ? nx : ny) - 1);
      k = Math.min(k, element ? nz - 2 : nz - 1);
      const fixed = alongX ? (element ? Math.min(state.row, ny - 2) : state.row)
        : (element ? Math.min(state.column, nx - 2) : state.column);
      hover.textContent = await describe(field().where, alongX ? a : fixed, alongX ? fixed : a, k);
    });

    periodSel.addEventListener('change', () => { state.period = Number(periodSel.value); redraw(); });
    fieldSel.addEventListener('change', () => { state.field = fieldSel.value; redraw(); });
    layerIn.addEventListener('input', () => { state.layer = Number(layerIn.value); redraw(); });
    axisSel.addEventListener('change', () => {
      state.axis = axisSel.value;
      lineIn.max = state.axis === 'x' ? ny - 1 : nx - 1;
      lineIn.value = state.axis === 'x' ? state.row : state.column;
      redraw();
    });
    lineIn.addEventListener('input', () => {
      if (state.axis === 'x') state.row = Number(lineIn.value); else state.column = Number(lineIn.value);
      redraw();
    });

    // ---- 3-D view ----------------------------------------------------
    const view3d = { shown: false };
    const section3d = el('section', { id: 'view3d' }, el('h2', {}, '3-D view'));
    root.append(section3d);
    const hasThree = !!document.getElementById('lib-three');
    const info3d = el('p', { class: 'caption', id: 'view3d-info' });
    if (!hasThree) {
      section3d.append(el('p', { class: 'empty' }, 'This report was made without three.js: no 3-D view.'));
    } else {
      const button = el('button', { id: 'show3d', type: 'button' }, 'Show the 3-D view');
      section3d.append(el('p', {}, button, ' the outer surface of the active elements coloured by ' +
        'the chosen element array (or their active mask for a node array), boundary nodes as ' +
        'points, wells as red lines, river pieces in blue. Drag to turn, wheel to zoom, ' +
        'right-drag to pan.'), info3d);
      button.addEventListener('click', () => { button.disabled = true; view3d.show().catch((e) => { info3d.textContent = '3-D view failed: ' + e.message; }); });
    }
    view3d.show = async function () {
      const probe = document.createElement('canvas');
      if (!(probe.getContext('webgl2') || probe.getContext('webgl'))) {
        info3d.textContent = 'This browser offers no WebGL: no 3-D view.';
        return;
      }
      for (const id of ['lib-three', 'lib-three-orbit']) {
        const s = document.createElement('script');
        s.textContent = new TextDecoder().decode(await inflate(id));
        document.head.append(s);
      }
      const T = window.THREE;
      const W = planW + 300, H = 520;
      const renderer = new T.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
      renderer.setSize(W, H);
      renderer.domElement.id = 'view3d-canvas';
      section3d.append(renderer.domElement);
      const scene = new T.Scene();
      scene.background = new T.Color(0xffffff);
      const lx = x1 - x0, ly = y1 - y0, lz = Math.max(z1 - z0, 1e-30);
      const ve = Math.max(1, Math.round(0.25 * Math.max(lx, ly) / lz));
      view3d.ve = ve;
      const size = Math.max(lx, ly, lz * ve);
      const camera = new T.PerspectiveCamera(40, W / H, size / 100, size * 20);
      camera.up.set(0, 0, 1);
      camera.position.set(x0 + lx * 0.5 - size * 0.9, y0 + ly * 0.5 - size * 1.3, z0 + lz * ve * 0.5 + size * 0.9);
      const controls = new T.OrbitControls(camera, renderer.domElement);
      controls.target.set(x0 + lx / 2, y0 + ly / 2, z0 + lz * ve / 2);
      controls.update();
      scene.add(new T.AmbientLight(0xffffff, 0.65));
      const light = new T.DirectionalLight(0xffffff, 0.45);
      light.position.set(-1, -2, 3);
      scene.add(light);
      const group = new T.Group();
      scene.add(group);
      const render = () => renderer.render(scene, camera);
      controls.addEventListener('change', render);
      view3d.render = render;
      view3d.update = async function () {
        while (group.children.length) {
          const o = group.children.pop();
          o.geometry.dispose();
          o.material.dispose();
        }
        const fname = isElement() ? state.field : 'active';
        const f = fieldOf[fname];
        const values = await fieldArray(state.period, fname);
        const active = await fieldArray(state.period, 'active');
        const key = state.period + ':' + fname;
        if (!current.scales.has(key)) current.scales.set(key, scaleOf(f, values));
        const scale = current.scales.get(key);
        const pos = [], col = [];
        const on = (i, j, k) => i >= 0 && j >= 0 && k >= 0 && i < nx - 1 && j < ny - 1 && k < nz - 1 &&
          active[k * nxy + j * nx + i] === 1;
        const Z = (k) => G.z[k] * ve;
        let quads = 0;
        for (let k = 0; k < nz - 1; k++) {
          for (let j = 0; j < ny - 1; j++) {
            for (let i = 0; i < nx - 1; i++) {
              if (!on(i, j, k)) continue;
              const n = k * nxy + j * nx + i;
              const cc = colourOf(scale, values[n]) || noValue;
              const X = [G.x[i], G.x[i + 1]], Y = [G.y[j], G.y[j + 1]], ZZ = [Z(k), Z(k + 1)];
              const quad = (a, b, c, d) => {
                for (const p of [a, b, c, a, c, d]) { pos.push(p[0], p[1], p[2]); col.push(cc[0] / 255, cc[1] / 255, cc[2] / 255); }
                quads++;
              };
              const P = (a, b, c) => [X[a], Y[b], ZZ[c]];
              if (!on(i - 1, j, k)) quad(P(0, 0, 0), P(0, 0, 1), P(0, 1, 1), P(0, 1, 0));
              if (!on(i + 1, j, k)) quad(P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1));
              if (!on(i, j - 1, k)) quad(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1));
              if (!on(i, j + 1, k)) quad(P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0));
              if (!on(i, j, k - 1)) quad(P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0));
              if (!on(i, j, k + 1)) quad(P(0, 0, 1), P(1, 0, 1), P(1, 1, 1), P(0, 1, 1));
            }
          }
        }
        const geo = new T.BufferGeometry();
        geo.setAttribute('position', new T.Float32BufferAttribute(pos, 3));
        geo.setAttribute('color', new T.Float32BufferAttribute(col, 3));
        geo.computeVertexNormals();
        // A little transparent, so that the wells inside show.
        group.add(new T.Mesh(geo, new T.MeshLambertMaterial({ vertexColors: T.VertexColors,
          side: T.DoubleSide, transparent: true, opacity: 0.7, depthWrite: false })));
        // Boundary nodes as points, coloured by kind.
        const kinds = await fieldArray(state.period, 'boundary');
        const bp = [], bc = [];
        for (let n = 0; n < kinds.length; n++) {
          if (kinds[n] === 0) continue;
          const i = n % nx, j = Math.floor(n / nx) % ny, k = Math.floor(n / nxy);
          bp.push(G.x[i], G.y[j], Z(k));
          const c = categoryColour(kinds[n]);
          bc.push(c[0] / 255, c[1] / 255, c[2] / 255);
        }
        if (bp.length) {
          const bg = new T.BufferGeometry();
          bg.setAttribute('position', new T.Float32BufferAttribute(bp, 3));
          bg.setAttribute('color', new T.Float32BufferAttribute(bc, 3));
          group.add(new T.Points(bg, new T.PointsMaterial({ size: 4, sizeAttenuation: false, vertexColors: T.VertexColors })));
        }
        const P = M.periods[state.period];
        const lines = [];
        for (const w of P.wells) for (const [top, bottom] of w.screens) lines.push(w.x, w.y, top * ve, w.x, w.y, bottom * ve);
        if (lines.length) {
          const lg = new T.BufferGeometry();
          lg.setAttribute('position', new T.Float32BufferAttribute(lines, 3));
          group.add(new T.LineSegments(lg, new T.LineBasicMaterial({ color: 0xd32f2f })));
        }
        const river = [];
        for (const piece of P.river_pieces) {
          const zTop = Z(Math.floor(piece.node / nxy)) + 1e-3 * size;
          for (const ring of piece.contours) {
            for (let q = 0; q < ring.length; q += 2) {
              const r = (q + 2) % ring.length;
              river.push(ring[q], ring[q + 1], zTop, ring[r], ring[r + 1], zTop);
            }
          }
        }
        if (river.length) {
          const rg = new T.BufferGeometry();
          rg.setAttribute('position', new T.Float32BufferAttribute(river, 3));
          group.add(new T.LineSegments(rg, new T.LineBasicMaterial({ color: 0x1565c0 })));
        }
        info3d.textContent = `${f.label}, period ${P.period}: ${quads} faces, ` +
          `${bp.length / 3} boundary nodes; vertical exaggeration ${ve}.`;
        view3d.faces = quads;
        render();
      };
      view3d.shown = true;
      await view3d.update();
    };

    window.modelReport = {
      state, drawn, ready: readyPromise, view3d,
      get firstDraw() { return firstDraw; },
      set(changes) { Object.assign(state, changes); syncControls(); return redraw(); },
      value: async (period, name, i, j, k) => (await fieldArray(period, name))[k * nxy + j * nx + i],
      describe,
      // The canvas pixel (CSS pixels from its corner) of plan coordinates.
      planPixel: (x, y) => [px(x), py(y)],
    };
    function syncControls() {
      periodSel.value = state.period;
      fieldSel.value = state.field;
      layerIn.value = state.layer;
      axisSel.value = state.axis;
      lineIn.max = state.axis === 'x' ? ny - 1 : nx - 1;
      lineIn.value = state.axis === 'x' ? state.row : state.column;
    }
    redraw();
  }
  if (!window.modelReport) {
    window.modelReport = { ready: readyPromise, drawn, get firstDraw() { return firstDraw; } };
  }
})();
