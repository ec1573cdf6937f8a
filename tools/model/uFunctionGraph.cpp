/*
 * Draws function curves onto three QImage canvases (the graph and two scale strips) and exports
 * them as one picture. TFunctionGraph keeps a View of world-units-per-pixel scales, origins and
 * grid steps. Each view change (add, zoom, move, resize) updates View, then Redraw or Move
 * repaints the grid and axes, the scales, queues sampling jobs through ComputeAll and draws the
 * curves from their stored values. Jobs are drained by SampleStep either at once or, with
 * DeferSampling, one step per call by the caller, which draws each finished curve as it comes.
 * RenderExport lays the three canvases into one bitmap for the clipboard or a BMP file.
 */
#include "tools/model/uFunctionGraph.h"

#include "core/Analyzator.h"
#include "platform/IOUtils.h"
#include "platform/SysUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <numbers>

// AddFunction picks by the list's count modulo 5, so the sixth function gets the first colour
// again.
const QColor GraphPalette[5] = {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0x00, 0x00, 0xFF),
                                QColor(0xFF, 0x00, 0xFF), QColor(0x80, 0x00, 0x00)};

namespace {

// World units per pixel: 0.025 puts 40 pixels between whole numbers, so the default grid step of 1
// is 40 pixels wide.
constexpr Extended DefaultScale = 0.025L;
// The smallest scale a zoom-in reaches (2^-23 units per pixel).
constexpr Extended SmallestScale = 1.1920928955E-8L;
// The largest scale a zoom-out starts from.
constexpr Extended LargestZoomOutScale = 1.0L;
// The horizontal label unit in goniometric labelling, where the world step of the x grid is
// GridStepX * Pi.
constexpr Extended Pi = std::numbers::pi_v<Extended>;
// The numbers of the vertical strip end this many pixels left of its right
// edge (at column 34 of the 40 pixels wide strip).
constexpr qint32 VerticalLabelMargin = 6;
// A number too wide for the strip is drawn in a font shrunk down to this
// share of the strip's font at the least.
constexpr qreal SmallestVerticalLabelScale = 0.7;

// Calls Visit(pixel, k) for each grid line k * Step (world) whose pixel,
// Round((k * Step + Origin) / Scale), lies in First..Last, in ascending
// order. Lines closer than 2 pixels are not drawn at all: the grid would be
// a grey area.
template <class F>
void ForEachGridLine(Extended origin, Extended scale, Extended step, qint32 first, qint32 last, F visit)
{
    // The negated comparisons also reject NaN; a non-positive step or scale, lines under 2 pixels
    // apart or an empty range visit nothing.
    if (!(step > 0) || !(scale > 0) || step / scale < 2 || last < first)
        return;
    // Smallest index whose line is at or right of the left edge of pixel First. Example: Origin 5,
    // Scale 0.025, Step 1, First 0 gives ceil((-0.0125 - 5) / 1) = -5, the line at pixel (-5 + 5)
    // / 0.025 = 0.
    const Extended k0 = std::ceil(((Extended(first) - 0.5L) * scale - origin) / step);
    // A huge origin or a tiny scale can overflow the quotient; then no line is drawn.
    if (!std::isfinite(k0))
        return;
    // Upper bound of the loop: the range's width in steps plus 2 for rounding at both ends; 400
    // pixels at 0.025 with step 1 gives 10 + 2.
    const qint64 most = qint64((Extended(last) - first + 1) * scale / step) + 2;
    for (qint64 i = 0; i <= most; ++i) {
        const Extended k = k0 + Extended(i);
        const qint32 pixel = ClampPixel((k * step + origin) / scale);
        // Rounding can put the first index just left of First; later indices move right, so the
        // first one past Last ends the loop.
        if (pixel < first)
            continue;
        if (pixel > last)
            break;
        visit(pixel, k);
    }
}

// The first device pixel of pixel P on a canvas of Ratio device pixels per
// pixel; pixel P covers FirstDevicePixel(P) .. FirstDevicePixel(P + 1) - 1.
// Edges are rounded as the painter rounds those of a filled rectangle, so
// that the axes and the grid's dots meet.
qint32 FirstDevicePixel(qint32 p, qreal ratio)
{
    // Example at ratio 1.5: pixel 0 covers device pixels 0..1, pixel 1 covers only 2 and pixel 2
    // covers 3..4, so dots may be one or two device pixels wide.
    return qint32(std::floor(p * ratio + 0.5));
}

void DrawTextAt(QPainter &canvas, qint32 left, qint32 top, const QString &text)
{
    // drawText takes a baseline; adding the ascent makes Top the top of the text.
    canvas.drawText(left, top + canvas.fontMetrics().ascent(), text);
}

bool CanPaint(const QImage *canvas)
{
    // A null pointer and a null image both mean there is nothing to paint on.
    return canvas && !canvas->isNull();
}

} // namespace

namespace {

qreal CanvasRatio(qreal ratio)
{
    // Zero, negative or NaN ratios all fall back to 1.
    return ratio > 0 ? ratio : 1;
}

QSize DeviceSize(const QSize &size, qreal ratio)
{
    // Sizes under 1 become 1; a width of 101 at ratio 1.5 needs ceil(151.5) = 152 device pixels.
    return QSize(qCeil(qMax(1, size.width()) * ratio), qCeil(qMax(1, size.height()) * ratio));
}

} // namespace

// The image is left unfilled; DrawGrid fills it before anything is drawn. The device pixel ratio
// lets painters use logical pixels.
QImage NewGraphCanvas(const QSize &size, qreal ratio)
{
    const qreal canvasRatio = CanvasRatio(ratio);
    QImage canvas(DeviceSize(size, canvasRatio), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(canvasRatio);
    return canvas;
}

// Redraw replaces the canvas only when this fails, so a matching canvas is kept.
bool IsGraphCanvas(const QImage &canvas, const QSize &size, qreal ratio)
{
    const qreal canvasRatio = CanvasRatio(ratio);
    return canvas.size() == DeviceSize(size, canvasRatio) && canvas.devicePixelRatio() == canvasRatio
           && canvas.format() == QImage::Format_RGB32;
}

// The view starts centred on world 0: the origin of half the width in world units puts x = 0 at
// column Width / 2. AddFunction copies Evaluator into each new function, so a different evaluator
// must be set before functions are added.
TFunctionGraph::TFunctionGraph(QImage *graphCanvas, qint32 width, qint32 height, QImage *verticalScaleCanvas,
                               QImage *horizontalScaleCanvas)
    : GraphCanvas(graphCanvas), VerticalScaleCanvas(verticalScaleCanvas), HorizontalScaleCanvas(horizontalScaleCanvas),
      Evaluator(&EvaluatePreparedAt)
{
    Functions.OwnsData = true;
    View.Width = qMax(1, width);
    View.Height = qMax(1, height);
    View.ScaleX = View.ScaleY = DefaultScale;
    View.GridStepX = View.GridStepY = View.XLabelUnit = 1;
    View.OriginX = View.Width * View.ScaleX / 2;
    View.OriginY = View.Height * View.ScaleY / 2;
}

void TFunctionGraph::DoBeep()
{
    // Beep is optional; without it refusals are silent.
    if (Beep)
        Beep();
}

// ----------------------------------------------------------------- functions

void TFunctionGraph::SetLabelling(bool goniometric)
{
    // Goniometric labels count in multiples of pi with a line every half pi; otherwise every whole
    // unit.
    View.Goniometric = goniometric;
    View.XLabelUnit = goniometric ? Pi : Extended(1);
    View.GridStepX = goniometric ? Extended(0.5) : Extended(1);
}

void TFunctionGraph::AddFunction(const QString &text)
{
    // The new function gets this graph's evaluator and context, but always radians, whatever the
    // context held.
    auto *function = new TFunctionInGraph();
    function->Evaluator = Evaluator;
    // The axis is laid out in multiples of pi.
    function->Context = Context;
    function->Context.AngleMode = AngleMode::Radians;
    function->SetExpression(text);
    function->NormalizeExpression(u'x');
    function->Color = GraphPalette[Functions.Count() % 5];
    // The duplicate test runs after SetExpression and NormalizeExpression, so it compares the
    // expressions as prepared, not as typed; a duplicate changes nothing and redraws nothing.
    if (ContainsExpression(function)) {
        delete function;
        return;
    }
    Functions.Add(function);
    // The newest function decides the labelling; MoveHome keeps the scale and redraws.
    SetLabelling(function->Goniometric);
    MoveHome();
}

void TFunctionGraph::ClearFunctions()
{
    // Queued jobs index functions by position, so they are dropped before the list empties.
    StopSampling();
    Functions.Clear();
}

bool TFunctionGraph::ContainsExpression(const TFunctionInGraph *function)
{
    // Functions match when their Expression texts are equal.
    TListIterator<TFunctionInGraph> it(&Functions);
    while (it.HasNext()) {
        if (it.Next()->Expression == function->Expression)
            return true;
    }
    return false;
}

bool TFunctionGraph::TryValueAt(Extended x, Extended &y)
{
    // Only the first function is asked; with no function there is no value.
    const TFunctionInGraph *first = Functions.GetItem(0);
    return first && first->ValueAt(x, y);
}

Extended TFunctionGraph::ValueAt(Extended x)
{
    Extended y = 0;
    // Gives 0 both when there is no function and when the function has no value at X.
    return TryValueAt(x, y) ? y : Extended(0);
}

// ---------------------------------------------------------------------- view

void TFunctionGraph::ResetView()
{
    // Resets scale, origin and grid without redrawing; the caller redraws.
    View.ScaleX = View.ScaleY = DefaultScale;
    View.GridStepY = 1;
    // The labelling follows the functions on show, so that a hand-over of a
    // curve already plotted keeps its multiples of pi.
    const TFunctionInGraph *last = Functions.GetItem(Functions.Count() - 1);
    // When no last function comes back, the view's current labelling stays.
    SetLabelling(last ? last->Goniometric : View.Goniometric);
    View.OriginX = View.Width * View.ScaleX / 2;
    View.OriginY = View.Height * View.ScaleY / 2;
}

void TFunctionGraph::SetOriginX(Extended x)
{
    // Puts world X at the middle column: ((X + Width * Scale / 2 - X) / Scale) = Width / 2.
    View.OriginX = View.Width * View.ScaleX / 2 - x;
}

void TFunctionGraph::SetOriginY(Extended y)
{
    View.OriginY = View.Height * View.ScaleY / 2 - y;
}

void TFunctionGraph::MoveHome()
{
    SetOriginX(0);
    // Centres x = 0 and the first curve's value there; a non-finite value (1/x at 0) centres y = 0
    // instead.
    const Extended y = ValueAt(0);
    SetOriginY(std::isfinite(y) ? y : Extended(0));
    Redraw();
}

void TFunctionGraph::ZoomIn(bool horizontal, bool vertical)
{
    // Halving the scale doubles the pixels per unit; moving the origin by half the new picture
    // width keeps the world centre in place. A step beyond 160 pixels is halved: step 1 at 0.025
    // is 40 pixels, after three zooms 320, then 0.5 is 160.
    const auto zoomAxis = [this](Extended &scale, Extended &origin, Extended &gridStep, qint32 size) {
        // An axis already at the smallest scale beeps and stays; Redraw still runs for the whole
        // call.
        if (scale <= SmallestScale) {
            DoBeep();
            return;
        }
        scale /= 2;
        origin -= size * scale / 2;
        if (gridStep / scale > 160)
            gridStep /= 2;
    };
    if (horizontal)
        zoomAxis(View.ScaleX, View.OriginX, View.GridStepX, View.Width);
    if (vertical)
        zoomAxis(View.ScaleY, View.OriginY, View.GridStepY, View.Height);
    Redraw();
}

void TFunctionGraph::ZoomOut(bool horizontal, bool vertical)
{
    bool changed = false;
    // Only scales up to 1.0 zoom out, so a scale can reach 2. The origin moves before doubling so
    // that the centre stays. A step under 20 pixels doubles: from 40 pixels a zoom gives 20, kept;
    // the next gives 10, doubled back to 20.
    const auto zoomAxis = [&changed](Extended &scale, Extended &origin, Extended &gridStep, qint32 size) {
        if (scale > LargestZoomOutScale)
            return;
        origin += size * scale / 2;
        scale *= 2;
        if (gridStep / scale < 20)
            gridStep *= 2;
        changed = true;
    };
    if (horizontal)
        zoomAxis(View.ScaleX, View.OriginX, View.GridStepX, View.Width);
    if (vertical)
        zoomAxis(View.ScaleY, View.OriginY, View.GridStepY, View.Height);
    // Redraws only when an axis changed, beeps when neither did.
    if (changed)
        Redraw();
    else
        DoBeep();
}

void TFunctionGraph::GridZoomIn(bool horizontal, bool vertical)
{
    bool changed = false;
    const auto refine = [&changed](Extended &gridStep, Extended scale) {
        // Halves the step only when the result stays at least 20 pixels apart: 40 pixels becomes
        // 20, 20 is refused.
        if (gridStep / 2 / scale >= 20) {
            gridStep /= 2;
            changed = true;
        }
    };
    if (horizontal)
        refine(View.GridStepX, View.ScaleX);
    if (vertical)
        refine(View.GridStepY, View.ScaleY);
    if (changed)
        Redraw();
    else
        DoBeep();
}

void TFunctionGraph::GridZoomOut(bool horizontal, bool vertical)
{
    bool changed = false;
    const auto coarsen = [&changed](Extended &gridStep, Extended scale, qint32 size) {
        // Doubles while the current spacing is at most the picture's size, so lines end up to
        // twice the picture apart, leaving one line or none in view.
        if (size >= gridStep / scale) {
            gridStep *= 2;
            changed = true;
        }
    };
    if (horizontal)
        coarsen(View.GridStepX, View.ScaleX, View.Width);
    if (vertical)
        coarsen(View.GridStepY, View.ScaleY, View.Height);
    if (changed)
        Redraw();
    else
        DoBeep();
}

void TFunctionGraph::SetGoniometric(bool on)
{
    if (on == View.Goniometric)
        return;
    View.Goniometric = on;
    // The world step of the x grid becomes GridStepX / 2 * Pi: a step of 1 becomes 0.5 pi, about
    // 1.57.
    if (on) {
        View.XLabelUnit = Pi;
        View.GridStepX /= 2;
    } else {
        View.XLabelUnit = 1;
        View.GridStepX *= 2;
    }
    Redraw();
}

void TFunctionGraph::Resize(qint32 newWidth, qint32 newHeight)
{
    newWidth = qMax(1, newWidth);
    newHeight = qMax(1, newHeight);
    // The origin shifts by half the size change in world units, keeping the centre: 400 to 600
    // pixels at 0.025 adds 2.5.
    View.OriginX += (newWidth - View.Width) * View.ScaleX / 2;
    View.OriginY += (newHeight - View.Height) * View.ScaleY / 2;
    View.Width = newWidth;
    View.Height = newHeight;
    Redraw();
}

bool TFunctionGraph::Move(qint32 dx, qint32 dy)
{
    // Pixels become world units; a zero shift or one that would make an origin non-finite counts
    // as no move on that axis.
    const Extended wx = dx * View.ScaleX;
    const Extended wy = dy * View.ScaleY;
    const bool xMoved = wx != 0 && std::isfinite(View.OriginX + wx);
    const bool yMoved = wy != 0 && std::isfinite(View.OriginY - wy);
    if (!xMoved && !yMoved) {
        DoBeep();
        return false;
    }
    if (xMoved)
        View.OriginX += wx;
    if (yMoved)
        View.OriginY -= wy;

    // DrawAxes refills the whole canvas, so every curve is drawn again below from its stored
    // values; only a horizontal move asks for new samples.
    const QRect picture(0, 0, View.Width, View.Height);
    DrawAxes(picture);
    if (xMoved)
        DrawHorizontalScale(picture);
    if (yMoved)
        DrawVerticalScale(picture);
    if (xMoved) {
        // The 64-bit cast keeps qAbs from overflowing on the smallest qint32. Otherwise only the
        // newly exposed columns are sampled: 0..dx when moving right, Width + dx..Width when
        // moving left.
        if (qAbs(qint64(dx)) >= View.Width)
            ComputeAll(0, View.Width, true); // nothing kept is in view any more
        else if (dx > 0)
            ComputeAll(0, dx, false);
        else
            ComputeAll(View.Width + dx, View.Width, false);
    }
    DrawFunctions();
    return true;
}

// ------------------------------------------------------ sampling and curves

void TFunctionGraph::ComputeAll(qint32 pxFrom, qint32 pxTo, bool clearCache)
{
    // The job copies the View of this moment, so later view changes do not alter a queued job's
    // plan.
    if (clearCache) {
        // Nothing queued before counts any more; the curves are gone at once.
        StopSampling();
        TListIterator<TFunctionInGraph> it(&Functions);
        while (it.HasNext())
            it.Next()->Values.Clear();
    }
    m_jobs.push_back({View, pxFrom, pxTo, clearCache});
    // Without DeferSampling all jobs run here before returning; with it the caller drives
    // SampleStep.
    if (!DeferSampling)
        while (SampleStep()) {}
}

bool TFunctionGraph::SampleStep()
{
    // One call does one piece of work: plan a function's x values, take one sample, or merge the
    // samples and move to the next function. It returns false only when the queue is empty.
    if (m_jobs.empty())
        return false;
    const TSamplingJob &job = m_jobs.front();
    TFunctionInGraph *function = Functions.GetItem(m_function);
    if (!function) {
        // Past the last function the job is done; the next job starts again at the first function.
        m_jobs.pop_front();
        m_function = 0;
        if (!m_jobs.empty())
            return true;
        // Only after the last job: in deferred mode the grid is redrawn over the earlier curves
        // and every curve is drawn again in adding order.
        if (DeferSampling && CanPaint(GraphCanvas)) {
            // What the repaint draws: the grid over the curves drawn so far,
            // then every curve in the order of adding.
            DrawAxes(QRect(0, 0, View.Width, View.Height));
            DrawFunctions();
            if (CurvesDrawn)
                CurvesDrawn();
        }
        return false;
    }
    if (!m_planned) {
        // Planned from the job's own View, not the current one, with the job's range and cache
        // flag.
        m_planX = function->PlanValues(job.View, job.From, job.To, job.ClearCache);
        m_samples.clear();
        m_samples.reserve(m_planX.size());
        m_planned = true;
        return true;
    }
    if (m_samples.size() < m_planX.size()) {
        m_samples.push_back(function->Sample(m_planX[m_samples.size()]));
        return true;
    }
    // Samples are merged only when the whole plan ran; m_samples is reset because its moved-from
    // state is not relied on.
    function->Values.Merge(std::move(m_samples));
    m_samples = {};
    m_planned = false;
    ++m_function;
    if (DeferSampling && CanPaint(GraphCanvas)) {
        // The finished curve shows while the others are still sampled.
        QPainter canvas(GraphCanvas);
        function->Draw(View, canvas);
        if (CurvesDrawn)
            CurvesDrawn();
    }
    return true;
}

void TFunctionGraph::StopSampling()
{
    // A partly sampled function loses its samples; nothing is merged.
    m_jobs.clear();
    m_function = 0;
    m_planned = false;
    m_planX.clear();
    m_samples.clear();
}

void TFunctionGraph::DrawFunctions()
{
    if (!CanPaint(GraphCanvas))
        return;
    // Curves are drawn over whatever the canvas holds; callers draw the grid first.
    QPainter canvas(GraphCanvas);
    TListIterator<TFunctionInGraph> it(&Functions);
    while (it.HasNext())
        it.Next()->Draw(View, canvas);
}

// -------------------------------------------------------------------- repaint

void TFunctionGraph::Redraw()
{
    // A missing canvas stays missing; a wrong size, ratio or format gets a new canvas.
    if (GraphCanvas && !IsGraphCanvas(*GraphCanvas, QSize(View.Width, View.Height), DevicePixelRatio))
        *GraphCanvas = NewGraphCanvas(QSize(View.Width, View.Height), DevicePixelRatio);
    const QRect picture(0, 0, View.Width, View.Height);
    DrawAxes(picture);
    DrawScales(picture);
    // Sampling clears every function's values first, so DrawFunctions draws only what has been
    // sampled by then.
    ComputeAll(0, View.Width, true);
    DrawFunctions();
}

qint32 TFunctionGraph::ColumnOfX(Extended x) const
{
    return ClampPixel(View.ColumnOf(x));
}

qint32 TFunctionGraph::RowOfY(Extended y) const
{
    // Levels count up from the bottom, rows down from the top; FlipY turns one into the other.
    return View.FlipY(ClampPixel(View.LevelOf(y)));
}

qint32 TFunctionGraph::FirstGridLineX() const
{
    // Column of the grid line at or left of column 0, capped at 0; DrawGrid uses only its parity,
    // so the dots move with the lines while panning.
    const Extended step = View.GridStepX * View.XLabelUnit;
    const Extended k = std::floor(View.XAtPixel(0) / step);
    return std::isfinite(k) ? qMin(0, ColumnOfX(k * step)) : 0;
}

qint32 TFunctionGraph::FirstGridLineY() const
{
    const Extended step = View.GridStepY;
    // Row of the grid line taken from the bottom row's y, capped at 0; only its parity is used.
    const Extended k = std::ceil(View.YAtPixel(View.Height - 1) / step);
    return std::isfinite(k) ? qMin(0, RowOfY(k * step)) : 0;
}

void TFunctionGraph::DrawGrid()
{
    if (!CanPaint(GraphCanvas))
        return;
    QImage &image = *GraphCanvas;
    // Dots are written straight into the bits as QRgb, which needs a 32-bit format.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_RGB32);
    // The fill also erases the curves, so curves must be drawn after the grid.
    image.fill(BackgroundColor);
    const qreal ratio = image.devicePixelRatio();
    // Only pixels that both the view and the image hold are dotted.
    const qint32 w = qMin(View.Width, qint32(image.width() / ratio));
    const qint32 h = qMin(View.Height, qint32(image.height() / ratio));
    const QRgb dot = GridColor.rgb();
    // A dot is one pixel, as many device pixels as the ratio gives it: the
    // device columns (or rows) First .. Last - 1 of a pixel.
    struct TSpan
    {
        qint32 First, Last;
    };
    // A whole ratio (1 or 2, as most screens have) needs no rounding.
    const qint32 whole = qint32(ratio);
    // Spans are cut at the device size, so a rounding ratio never writes past the image. At ratio
    // 2 pixel 3 covers device pixels 6..7.
    const auto span = [ratio, whole, integral = whole == ratio](qint32 p, qint32 limit) {
        if (integral)
            return TSpan{qMin(p * whole, limit), qMin(p * whole + whole, limit)};
        return TSpan{qMin(FirstDevicePixel(p, ratio), limit), qMin(FirstDevicePixel(p + 1, ratio), limit)};
    };
    QRgb *const bits = reinterpret_cast<QRgb *>(image.bits());
    // Rows may be padded, so the stride comes from bytesPerLine in QRgb units.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto paintDot = [&](TSpan columns, TSpan rows) {
        for (qint32 y = rows.First; y < rows.Last; ++y)
            for (qint32 x = columns.First; x < columns.Last; ++x)
                bits[y * stride + x] = dot;
    };
    const qint32 deviceWidth = image.width(), deviceHeight = image.height();
    // Dotted lines, one pixel on and one off; the dots keep their place on
    // the grid lines while the picture pans.
    const qint32 columnPhase = FirstGridLineX();
    const qint32 rowPhase = FirstGridLineY();
    ForEachGridLine(View.OriginX, View.ScaleX, View.GridStepX * View.XLabelUnit, 0, w - 1,
                    [&](qint32 column, Extended) {
                        const TSpan columns = span(column, deviceWidth);
                        // Dots go on every other row, starting on the parity of the horizontal
                        // lines' phase, so that crossings of lines land on dots.
                        for (qint32 row = (rowPhase & 1) ? 1 : 0; row < h; row += 2)
                            paintDot(columns, span(row, deviceHeight));
                    });
    // Horizontal lines are found by level over the whole view height and turned into rows; rows
    // outside the image are skipped.
    ForEachGridLine(View.OriginY, View.ScaleY, View.GridStepY, 0, View.Height - 1, [&](qint32 level, Extended) {
        const qint32 row = View.FlipY(level);
        if (row < 0 || row >= h)
            return;
        const TSpan rows = span(row, deviceHeight);
        for (qint32 column = (columnPhase & 1) ? 1 : 0; column < w; column += 2)
            paintDot(span(column, deviceWidth), rows);
    });
}

void TFunctionGraph::DrawAxes(const QRect &r)
{
    DrawGrid();
    if (!CanPaint(GraphCanvas))
        return;
    // Whole pixels, which cover the same device pixels as the grid's dots.
    QPainter canvas(GraphCanvas);
    // One-pixel rectangles in logical pixels, drawn only when the axis lies inside R.
    const qint32 row = RowOfY(0);
    if (row >= r.top() && row <= r.bottom())
        canvas.fillRect(QRect(r.left(), row, r.width(), 1), AxisColor);
    const qint32 column = ColumnOfX(0);
    if (column >= r.left() && column <= r.right())
        canvas.fillRect(QRect(column, r.top(), 1, r.height()), AxisColor);
}

void TFunctionGraph::DrawScales(const QRect &r)
{
    DrawVerticalScale(r);
    DrawHorizontalScale(r);
}

QList<TScaleLabel> TFunctionGraph::HorizontalScaleLabels(const QRect &r) const
{
    QList<TScaleLabel> labels;
    const Extended step = View.GridStepX * View.XLabelUnit;
    ForEachGridLine(View.OriginX, View.ScaleX, step, r.left(), r.right(), [&](qint32 column, Extended k) {
        // From the line's index, so that the line at 0 reads exactly "0".
        if (View.Goniometric)
            labels.append({column, FormatFloat(QStringLiteral("0.######"), k * View.GridStepX), true, k});
        else
            labels.append({column, FloatToStr(k * step), false, k});
    });
    return labels;
}

QList<TScaleLabel> TFunctionGraph::VerticalScaleLabels(const QRect &r) const
{
    QList<TScaleLabel> labels;
    // Rows R.Top..R.Bottom are the levels Height-1-R.Bottom .. Height-1-R.Top.
    ForEachGridLine(View.OriginY, View.ScaleY, View.GridStepY, View.FlipY(r.bottom()), View.FlipY(r.top()),
                    [&](qint32 level, Extended k) {
                        labels.append({View.FlipY(level), FloatToStr(k * View.GridStepY), false, k});
                    });
    return labels;
}

// Zoomed in, the grid values have many digits (0.0146484375 for a step of
// 2^-9); right-aligned in the narrow strip such a number would lose its
// leading digits and read as another number ("46484375"). When a number
// does not fit, the strip's numbers are all written with the fewest
// significant digits that keep each within half a grid step of its line, so
// that neighbours never read alike, plainly or with an exponent, whichever
// is narrower.
void TFunctionGraph::ShortenVerticalScaleLabels(QList<TScaleLabel> &labels) const
{
    // Digit counts from 1 to 15 are tried until the widest text fits. A count is used only when
    // every label reads back within half a step: at step 0.25 one digit turns 1.25 into 1 or 2,
    // 0.75 off, so two digits are tried. Of the plain and exponent texts the narrower wins.
    const QFontMetrics metrics(ScaleFont);
    const auto widest = [&metrics](const QStringList &texts) {
        qint32 w = 0;
        for (const QString &text : texts)
            w = qMax(w, qint32(metrics.horizontalAdvance(text)));
        return w;
    };
    QStringList best;
    for (const TScaleLabel &label : labels)
        best << label.Text;
    qint32 bestWidth = widest(best);
    const qint32 right = VerticalLabelRight();
    if (bestWidth <= right)
        return;
    const Extended half = View.GridStepY / 2;
    for (int digits = 1; digits <= 15 && bestWidth > right; ++digits) {
        // digits - 1 optional decimals give the same number of significant digits in exponent
        // form.
        const QString exponentPattern = QStringLiteral("0.") + QString(digits - 1, u'#') + QStringLiteral("E-0");
        QStringList plain, exponent;
        bool close = true;
        for (const TScaleLabel &label : labels) {
            const Extended value = label.Line * View.GridStepY;
            const QString text = label.Line == 0 ? QStringLiteral("0") : FloatToStrGeneral(value, digits);
            Extended back = 0;
            if (!TryStrToFloat(text, back) || !(std::fabs(back - value) < half)) {
                close = false;
                break;
            }
            plain << text;
            exponent << (label.Line == 0 ? text : FormatFloat(exponentPattern, value));
        }
        if (!close)
            continue;
        for (const QStringList *candidate : {&plain, &exponent}) {
            const qint32 w = widest(*candidate);
            if (w < bestWidth) {
                best = *candidate;
                bestWidth = w;
            }
        }
    }
    // When nothing narrower was found the original texts stay; DrawVerticalScaleLabel then shrinks
    // the font.
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels[i].Text = best[i];
}

void TFunctionGraph::DrawHorizontalScale(const QRect &r)
{
    if (!CanPaint(HorizontalScaleCanvas))
        return;
    HorizontalScaleCanvas->fill(ScaleBackColor);
    QPainter canvas(HorizontalScaleCanvas);
    canvas.setFont(ScaleFont);
    canvas.setPen(ScaleTextColor);
    const QList<TScaleLabel> labels = HorizontalScaleLabels(r);
    const Extended every = HorizontalLabelStride(labels);
    const qreal stripWidth = HorizontalScaleCanvas->deviceIndependentSize().width();
    for (const TScaleLabel &label : labels) {
        // Labels that would cross either end of the strip are skipped rather than clipped.
        if (std::fmod(label.Line, every) != 0 || !HorizontalLabelFits(label, stripWidth))
            continue;
        if (label.Pi)
            DrawScaleLabel(canvas, label.Pixel, 2, label.Text);
        else
            DrawTextAt(canvas, label.Pixel, 2, label.Text);
    }
}

void TFunctionGraph::DrawVerticalScale(const QRect &r)
{
    if (!CanPaint(VerticalScaleCanvas))
        return;
    VerticalScaleCanvas->fill(ScaleBackColor);
    QPainter canvas(VerticalScaleCanvas);
    canvas.setFont(ScaleFont);
    canvas.setPen(ScaleTextColor);
    QList<TScaleLabel> labels = VerticalScaleLabels(r);
    ShortenVerticalScaleLabels(labels);
    for (const TScaleLabel &label : labels)
        DrawVerticalScaleLabel(canvas, label.Pixel - 6, label.Text);
}

Extended TFunctionGraph::HorizontalLabelStride(const QList<TScaleLabel> &labels) const
{
    // Grid lines 20 pixels apart leave too little room for numbers such as
    // "-72" or "-2.5" and a pi sign: then only every n-th line is numbered,
    // the line at 0 always among them.
    qint32 widest = 0;
    for (const TScaleLabel &label : labels)
        widest = qMax(widest, ScaleLabelWidth(label));
    // Pixels between labelled lines; 4 pixels of gap are added. Example: widest 30, spacing 20
    // gives ceil(34 / 20) = 2, every other line.
    const Extended spacing = View.GridStepX * View.XLabelUnit / View.ScaleX;
    return std::max(Extended(1), std::ceil((widest + 4) / spacing));
}

bool TFunctionGraph::HorizontalLabelFits(const TScaleLabel &label, qreal stripWidth) const
{
    const qint32 width = ScaleLabelWidth(label);
    // The same left edge DrawScaleLabel and DrawTextAt use, so the test matches what is drawn.
    const qint32 left = label.Pi ? label.Pixel - width / 2 : label.Pixel;
    // A smoothed glyph may reach a pixel beyond its advance.
    return left >= 0 && left + width + 1 <= stripWidth;
}

qint32 TFunctionGraph::ScaleLabelWidth(const TScaleLabel &label) const
{
    const qint32 w = QFontMetrics(ScaleFont).horizontalAdvance(label.Text);
    if (!label.Pi)
        return w;
    QFont piFont = ScaleFont;
    piFont.setPointSize(12);
    // The number, a 3-pixel gap and a 12-point pi sign, laid out as DrawScaleLabel draws them.
    return w + 3 + QFontMetrics(piFont).horizontalAdvance(QString(QChar(0x03C0)));
}

void TFunctionGraph::DrawScaleLabel(QPainter &canvas, qint32 column, qint32 row, const QString &text)
{
    static const QString piSign(QChar(0x03C0));
    QFont piFont = ScaleFont;
    piFont.setPointSize(12);
    const QFontMetrics numberMetrics(ScaleFont);
    const QFontMetrics piMetrics(piFont);
    const qint32 w = numberMetrics.horizontalAdvance(text);
    const qint32 p = piMetrics.horizontalAdvance(piSign);
    // The whole group of number, gap and pi sign is centred on the column.
    const qint32 left = column - (w + p + 3) / 2;
    // The larger pi sign stands on the number's baseline.
    const qint32 baseline = row + numberMetrics.ascent();
    canvas.setFont(ScaleFont);
    canvas.drawText(left, baseline, text);
    canvas.setFont(piFont);
    canvas.drawText(left + w + 3, baseline, piSign);
    // ScaleFont is put back, so later plain labels in the same painter use it.
    canvas.setFont(ScaleFont);
}

qint32 TFunctionGraph::VerticalLabelRight() const
{
    // The strip's logical width, or 40 with no strip; never under 1.
    const qint32 strip = VerticalScaleCanvas ? qint32(VerticalScaleCanvas->deviceIndependentSize().width()) : 40;
    return qMax(1, strip - VerticalLabelMargin);
}

void TFunctionGraph::DrawVerticalScaleLabel(QPainter &canvas, qint32 row, const QString &text)
{
    const QFont font = canvas.font();
    const qint32 width = canvas.fontMetrics().horizontalAdvance(text);
    const qint32 right = VerticalLabelRight();
    if (width > right && width > 0) {
        // Still too wide: a smaller font, so that the leading digits show.
        QFont smaller = font;
        // Shrinks by the overflow but not below 0.7: 50 pixels into 34 gives 0.68, raised to 0.7.
        smaller.setPointSizeF(QFontInfo(font).pointSizeF()
                              * std::max(SmallestVerticalLabelScale, qreal(right) / width));
        canvas.setFont(smaller);
    }
    // Right-aligned at the label edge; the painter's font is restored for the next label.
    DrawTextAt(canvas, right - canvas.fontMetrics().horizontalAdvance(text), row, text);
    canvas.setFont(font);
}

// --------------------------------------------------------------------- export

void TFunctionGraph::RenderExport(QImage &bitmap) const
{
    const auto logicalSize = [](const QImage *canvas) {
        // A missing canvas counts as size 0, so its place in the layout shrinks to nothing.
        return canvas ? canvas->deviceIndependentSize().toSize() : QSize(0, 0);
    };
    const QSize vertical = logicalSize(VerticalScaleCanvas);
    const QSize horizontal = logicalSize(HorizontalScaleCanvas);
    // The picture is framed by a one-pixel border; the scales and graph sit at fixed offsets, with
    // the horizontal strip on top and the vertical strip left of the graph.
    bitmap = QImage(vertical.width() + View.Width + 9, horizontal.height() + View.Height + 6, QImage::Format_RGB32);
    bitmap.fill(ScaleBackColor);
    QPainter canvas(&bitmap);
    // Canvases drawn at a higher ratio come down to one pixel each, averaged.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.setPen(QPen(ScaleTextColor, 0));
    canvas.drawRect(0, 0, bitmap.width() - 1, bitmap.height() - 1);
    if (CanPaint(HorizontalScaleCanvas))
        canvas.drawImage(vertical.width() + 4, 5, *HorizontalScaleCanvas);
    if (CanPaint(VerticalScaleCanvas))
        canvas.drawImage(8, horizontal.height() + 5, *VerticalScaleCanvas);
    if (CanPaint(GraphCanvas))
        canvas.drawImage(vertical.width() + 8, horizontal.height() + 5, *GraphCanvas);
    canvas.setPen(ScaleTextColor);
    canvas.setFont(QFont());
    DrawTextAt(canvas, 6, 7, QStringLiteral("y \\ x"));
}

void TFunctionGraph::CopyToClipboard() const
{
    QImage bitmap;
    RenderExport(bitmap);
    // Without a clipboard nothing is copied.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(bitmap);
}

bool TFunctionGraph::SaveToFile(const QString &fileName, QString &error) const
{
    QImage bitmap;
    RenderExport(bitmap);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The BMP is encoded into memory first, so the file is only written once encoding has
    // succeeded.
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "BMP")) {
        error = QStringLiteral("The picture could not be written.");
        return false;
    }
    return TryWriteFileAtomically(fileName, bytes, error);
}
