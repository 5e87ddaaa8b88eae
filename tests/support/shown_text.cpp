/*
 * Reads what a user sees by painting widgets onto a device whose engine draws nothing and keeps
 * each text run, with its start mapped through the painter's transform. DrawnText renders a widget
 * there, keeps the runs that start inside the area, sorts them into lines by rounded baseline and
 * joins them. ShownText turns a label's text into the plain text it renders. ShownHint sends a
 * tooltip event and reads Qt's tip label through ShownText.
 */
#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <vector>

namespace testsupport {

namespace {
// Qt's tooltip is a label of its own, a top-level window while it shows.
QLabel* HintShowing() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<QLabel*>(top); tip && tip->isVisible() && tip->inherits("QTipLabel")) return tip;
    return nullptr;
}

struct GlyphRun {
    QPointF at;  // the run's start on its baseline, in the widget's coordinates
    QString text;
};

// Paints nothing; keeps where each run of glyphs goes and what it reads.
class TextRecordingEngine : public QPaintEngine {
public:
    // The engine claims every feature, so the painter does not fall back to emulating operations
    // on it and text reaches drawTextItem as text.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<GlyphRun> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        // Only the transform is tracked; it maps each run's start from painter coordinates, such
        // as a child widget's offset ones, into the rendered widget's coordinates.
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        runs.push_back({transform_.map(p), item.text()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

private:
    QTransform transform_;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    // The engine is mutable because paintEngine is const while the engine still records runs.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // Millimetres from pixels at 96 dpi: 254/960 is 25.4/96, so 960 px gives 254 mm.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt scales this metric by devicePixelRatioFScale, so returning the scale itself means a
        // ratio of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
};

}  // namespace

QString DrawnText(QWidget* widget, QRect area) {
    if (area.isEmpty()) area = widget->rect();
    // Polishing first applies the style, so fonts and sizes match what shows on screen.
    widget->ensurePolished();
    TextRecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    std::vector<GlyphRun> runs;
    for (const GlyphRun& r : device.engine.runs)
        if (area.contains(r.at.toPoint())) runs.push_back(r);
    // One line is the runs on one baseline; lines top to bottom.
    std::stable_sort(runs.begin(), runs.end(), [](const GlyphRun& a, const GlyphRun& b) {
        // Baselines are compared rounded: runs at (40, 12.2) and (5, 11.9) both round to 12, so
        // they share a line and sort by x, with the second first.
        if (qRound(a.at.y()) != qRound(b.at.y())) return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QString out;
    for (size_t i = 0; i < runs.size(); ++i) {
        // A newline goes only where the rounded baseline changes; runs on one line are joined with
        // no space between them.
        if (i > 0 && qRound(runs[i].at.y()) != qRound(runs[i - 1].at.y())) out += QLatin1Char('\n');
        out += runs[i].text;
    }
    return out;
}

QString DrawnTabCaption(QTabBar* bar, int index) { return DrawnText(bar, bar->tabRect(index)); }

QString ShownText(const QLabel* label) {
    const Qt::TextFormat format = label->textFormat();
    // AutoText counts as plain unless mightBeRichText finds it looks like markup.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument rendered;
    // Markup goes through QTextDocument so that tags are dropped and entities become the
    // characters they stand for.
    rendered.setHtml(label->text());
    return rendered.toPlainText();
}

QString ShownHint(QWidget* widget, QPoint at) {
    // A hint still up from before would be reused, or taken for this one.
    if (QLabel* earlier = HintShowing()) earlier->close();
    // The event carries the widget point and its screen position, as a real pointer rest does.
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    // sendEvent delivers at once, so the widget's tooltip handling has run when it returns.
    QApplication::sendEvent(widget, &rest);
    const QLabel* tip = HintShowing();
    return tip ? ShownText(tip) : QString();
}

void PressAlt(QWidget* target, Qt::Key key) {
    QTest::keyClick(target, key, Qt::AltModifier);
    // 250 ms covers the button's click a tenth of a second after the key, with room to spare.
    QTest::qWait(250);
}

}  // namespace testsupport
