#!/usr/bin/env python3
"""Renders the model preview of every example into a PNG.

    render_preview.py PREVIEW_BINARY EXAMPLES_DIR OUTPUT_DIR [FIELD]

After `bash scripts/build.sh`, PREVIEW_BINARY is
build/release/diruderero-preview. For each directory of EXAMPLES_DIR (or
for EXAMPLES_DIR itself when it is a deck directory) holding one
prefix.trans.dat, the deck is copied to a scratch directory,
diruderero-preview is run on it, and the files of its first simulation
period are drawn into OUTPUT_DIR/prefix.png: the grid's outer surface
coloured by a node field (FIELD, default initial_head) with the element
edges, the river pieces in blue on top and the well screens as red tubes.
Vertical distances are stretched when the model is much wider than it is
thick. A directory without exactly one prefix.trans.dat is reported and
skipped; it, and a deck the preview rejects, make the exit status 1.

Needs VTK's Python module (Debian: python3-vtk9). Without a display the
script runs itself again under xvfb-run (Debian: xvfb); with neither it
stops with exit status 2.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def rerun_under_xvfb():
    """Returns when there is a display; otherwise runs the script again
    under xvfb-run and exits with its status, or exits with status 2 when
    there is no xvfb-run."""
    if os.environ.get("DISPLAY") or os.environ.get("RENDER_PREVIEW_XVFB"):
        return
    xvfb = shutil.which("xvfb-run")
    if xvfb is None:
        print("render_preview.py: no display (DISPLAY is not set) and no xvfb-run to make one "
              "(Debian: apt-get install xvfb); nothing rendered", file=sys.stderr)
        sys.exit(2)
    print("render_preview.py: no display (DISPLAY is not set): rendering under xvfb-run",
          file=sys.stderr)
    env = dict(os.environ, RENDER_PREVIEW_XVFB="1")
    cmd = [xvfb, "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv
    sys.exit(subprocess.call(cmd, env=env))


def deck_prefix(deck_dir):
    """The prefix of the directory's only deck, or None."""
    decks = [f for f in os.listdir(deck_dir) if f.endswith(".trans.dat")]
    return decks[0][: -len(".trans.dat")] if len(decks) == 1 else None


def run_preview(binary, deck_dir, scratch):
    prefix = deck_prefix(deck_dir)
    if prefix is None:
        print(f"render_preview.py: {deck_dir} holds no deck (not exactly one prefix.trans.dat); "
              "skipped", file=sys.stderr)
        return None
    for f in os.listdir(deck_dir):
        src = os.path.join(deck_dir, f)
        if os.path.isfile(src):
            shutil.copy(src, scratch)
    status = subprocess.call([os.path.abspath(binary), prefix], cwd=scratch,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if status != 0:
        print(f"{deck_dir}: diruderero-preview exit status {status}", file=sys.stderr)
        return None
    return prefix


def render(vtk, scratch, prefix, field, png):
    """Draws the first period's files; False when one cannot be read."""
    def reader(cls, name):
        path = os.path.join(scratch, name)
        if not os.path.exists(path):
            print(f"render_preview.py: {name} was not written", file=sys.stderr)
            return None
        r = cls()
        r.SetFileName(path)
        r.Update()
        return r if r.GetErrorCode() == 0 else None

    first = prefix + "_1"
    grid = reader(vtk.vtkXMLRectilinearGridReader, first + ".vtr")
    rivers = reader(vtk.vtkXMLPolyDataReader, first + ".rivers.vtp")
    wells = reader(vtk.vtkXMLPolyDataReader, first + ".wells.vtp")
    if grid is None or rivers is None or wells is None:
        return False

    x0, x1, y0, y1, z0, z1 = grid.GetOutput().GetBounds()
    width = max(x1 - x0, y1 - y0, 1e-30)
    stretch = 1.0
    if z1 > z0 and (z1 - z0) < width / 5:
        stretch = width / 5 / (z1 - z0)

    renderer = vtk.vtkRenderer()
    renderer.SetBackground(1, 1, 1)

    surface = vtk.vtkDataSetSurfaceFilter()
    surface.SetInputConnection(grid.GetOutputPort())
    grid_mapper = vtk.vtkDataSetMapper()
    grid_mapper.SetInputConnection(surface.GetOutputPort())
    point_data = grid.GetOutput().GetPointData()
    if point_data.GetArray(field) is not None:
        grid_mapper.SetScalarModeToUsePointFieldData()
        grid_mapper.SelectColorArray(field)
        grid_mapper.SetScalarRange(point_data.GetArray(field).GetRange())
        grid_mapper.ScalarVisibilityOn()
    grid_actor = vtk.vtkActor()
    grid_actor.SetMapper(grid_mapper)
    grid_actor.GetProperty().EdgeVisibilityOn()
    grid_actor.GetProperty().SetEdgeColor(0.3, 0.3, 0.3)
    grid_actor.GetProperty().SetOpacity(0.45)
    grid_actor.SetScale(1, 1, stretch)
    renderer.AddActor(grid_actor)

    bar = vtk.vtkScalarBarActor()
    bar.SetLookupTable(grid_mapper.GetLookupTable())
    bar.SetTitle(field)
    bar.SetNumberOfLabels(4)
    bar.GetTitleTextProperty().SetColor(0, 0, 0)
    bar.GetLabelTextProperty().SetColor(0, 0, 0)
    bar.SetWidth(0.07)
    bar.SetPosition(0.91, 0.1)
    renderer.AddActor2D(bar)

    river_mapper = vtk.vtkPolyDataMapper()
    river_mapper.SetInputConnection(rivers.GetOutputPort())
    river_mapper.ScalarVisibilityOff()
    river_actor = vtk.vtkActor()
    river_actor.SetMapper(river_mapper)
    river_actor.GetProperty().SetColor(0.1, 0.3, 0.9)
    river_actor.GetProperty().EdgeVisibilityOn()
    river_actor.GetProperty().SetEdgeColor(0.0, 0.0, 0.4)
    river_actor.SetScale(1, 1, stretch)
    river_actor.SetPosition(0, 0, (z1 - z0) * stretch * 1e-3)  # just above the top
    renderer.AddActor(river_actor)

    if wells.GetOutput().GetNumberOfLines() > 0:
        stretched = vtk.vtkTransformPolyDataFilter()
        transform = vtk.vtkTransform()
        transform.Scale(1, 1, stretch)
        stretched.SetTransform(transform)
        stretched.SetInputConnection(wells.GetOutputPort())
        tubes = vtk.vtkTubeFilter()
        tubes.SetInputConnection(stretched.GetOutputPort())
        tubes.SetRadius(width / 150)
        tubes.SetNumberOfSides(12)
        well_mapper = vtk.vtkPolyDataMapper()
        well_mapper.SetInputConnection(tubes.GetOutputPort())
        well_mapper.ScalarVisibilityOff()
        well_actor = vtk.vtkActor()
        well_actor.SetMapper(well_mapper)
        well_actor.GetProperty().SetColor(0.85, 0.1, 0.1)
        renderer.AddActor(well_actor)

    camera = renderer.GetActiveCamera()
    camera.SetFocalPoint((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2 * stretch)
    camera.SetPosition(x0 - 0.6 * width, y0 - 1.2 * width, z1 * stretch + 0.9 * width)
    camera.SetViewUp(0, 0, 1)
    renderer.ResetCamera()
    camera.Zoom(1.05)

    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.AddRenderer(renderer)
    window.SetSize(1040, 640)
    window.Render()
    image = vtk.vtkWindowToImageFilter()
    image.SetInput(window)
    image.Update()
    writer = vtk.vtkPNGWriter()
    writer.SetFileName(png)
    writer.SetInputConnection(image.GetOutputPort())
    writer.Write()
    return writer.GetErrorCode() == 0


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    binary, examples, out = sys.argv[1:4]
    field = sys.argv[4] if len(sys.argv) == 5 else "initial_head"
    try:
        import vtk  # noqa: F401
    except ImportError:
        print("render_preview.py: VTK's Python module is missing "
              "(Debian: apt-get install python3-vtk9 xvfb)", file=sys.stderr)
        return 2
    rerun_under_xvfb()
    import vtk

    os.makedirs(out, exist_ok=True)
    failed = 0
    if deck_prefix(examples) is not None:
        deck_dirs = [examples]
    else:
        deck_dirs = [os.path.join(examples, name) for name in sorted(os.listdir(examples))
                     if os.path.isdir(os.path.join(examples, name))]
        if not deck_dirs:
            print(f"render_preview.py: {examples} holds no deck and no deck directory",
                  file=sys.stderr)
            return 1
    for deck_dir in deck_dirs:
        with tempfile.TemporaryDirectory() as scratch:
            prefix = run_preview(binary, deck_dir, scratch)
            if prefix is None:
                failed = 1
                continue
            png = os.path.join(out, prefix + ".png")
            if not render(vtk, scratch, prefix, field, png):
                failed = 1
                continue
            print(png)
    return failed


if __name__ == "__main__":
    sys.exit(main())
