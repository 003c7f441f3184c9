#!/usr/bin/env python3
"""Renders the model preview of every example into a PNG.

    render_preview.py PREVIEW_BINARY EXAMPLES_DIR OUTPUT_DIR [FIELD]

For each directory of EXAMPLES_DIR holding one prefix.trans.dat, the deck
is copied to a scratch directory, diruderero-preview is run on it, and the
three VTK files are drawn into OUTPUT_DIR/prefix.png: the grid's outer
surface coloured by a node field (FIELD, default initial_head) with the
element edges, the river pieces in blue on top and the well screens as red
tubes. Vertical distances are stretched when the model is much wider than
it is thick.

Needs VTK's Python module (Debian: python3-vtk9). Without a display the
script runs itself again under xvfb-run (Debian: xvfb) when it can.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def rerun_under_xvfb():
    if os.environ.get("DISPLAY") or os.environ.get("RENDER_PREVIEW_XVFB"):
        return
    xvfb = shutil.which("xvfb-run")
    if xvfb is None:
        return  # try offscreen rendering as it is
    env = dict(os.environ, RENDER_PREVIEW_XVFB="1")
    cmd = [xvfb, "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv
    sys.exit(subprocess.call(cmd, env=env))


def run_preview(binary, deck_dir, scratch):
    decks = [f for f in os.listdir(deck_dir) if f.endswith(".trans.dat")]
    if len(decks) != 1:
        return None
    prefix = decks[0][: -len(".trans.dat")]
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
    def reader(cls, name):
        r = cls()
        r.SetFileName(os.path.join(scratch, name))
        r.Update()
        return r

    grid = reader(vtk.vtkXMLRectilinearGridReader, prefix + ".vtr")
    rivers = reader(vtk.vtkXMLPolyDataReader, prefix + ".rivers.vtp")
    wells = reader(vtk.vtkXMLPolyDataReader, prefix + ".wells.vtp")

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
    for name in sorted(os.listdir(examples)):
        deck_dir = os.path.join(examples, name)
        if not os.path.isdir(deck_dir):
            continue
        with tempfile.TemporaryDirectory() as scratch:
            prefix = run_preview(binary, deck_dir, scratch)
            if prefix is None:
                failed = 1
                continue
            png = os.path.join(out, prefix + ".png")
            render(vtk, scratch, prefix, field, png)
            print(png)
    return failed


if __name__ == "__main__":
    sys.exit(main())
