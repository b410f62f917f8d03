#include "card_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The rim: four concentric rounded outlines from just outside the edge to just inside the border, each
// with its colour; the strips between them are blended, the colours interpolated across each strip.
constexpr int kOutlines = 4;

struct Shape
{
    qreal width = 0;
    qreal height = 0;
    qreal radius = 0;
    int segments = 0;   // per corner

    int points() const { return 4 * (segments + 1); }

    // The i-th point of the outline `inset` inside the edge (negative: outside), clockwise from the top
    // left corner's left end. Its corners share the centres of the edge's corners, so the outlines stay
    // concentric; an outline deeper than the radius has sharp corners.
    QPointF point(qreal inset, int i) const
    {
        const int corner = i / (segments + 1);
        const int step = i % (segments + 1);
        const qreal centre = std::max(radius, inset);
        const qreal r = std::max(radius - inset, qreal(0));
        const qreal angle = std::numbers::pi * (1.0 + 0.5 * (corner + qreal(step) / segments));
        const qreal cx = corner == 1 || corner == 2 ? width - centre : centre;
        const qreal cy = corner >= 2 ? height - centre : centre;
        return { cx + r * std::cos(angle), cy + r * std::sin(angle) };
    }
};

void setVertex(QSGGeometry::ColoredPoint2D &v, const QPointF &p, QColor c)
{
    const qreal a = c.alphaF();
    v.set(float(p.x()), float(p.y()), uchar(std::lround(c.redF() * a * 255)), uchar(std::lround(c.greenF() * a * 255)),
          uchar(std::lround(c.blueF() * a * 255)), uchar(std::lround(a * 255)));
}

// Qt Quick's software renderer draws no geometry nodes: there the frame is painted, as a Rectangle is.
class PaintedFrame : public QSGRenderNode
{
public:
    explicit PaintedFrame(QQuickWindow *window)
        : m_window(window)
    {
    }

    QSizeF size;
    QColor color;
    QColor borderColor;
    qreal border = 0;
    qreal radius = 0;

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        const QRegion *clip = state->clipRegion();
        if (clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF outer(QPointF(0, 0), size);
        const QRectF inner = outer.adjusted(border, border, -border, -border);
        const qreal innerRadius = std::max(radius - border, qreal(0));
        QPainterPath outerPath;
        outerPath.addRoundedRect(outer, radius, radius);
        QPainterPath innerPath;
        innerPath.addRoundedRect(inner, innerRadius, innerRadius);
        if (border > 0)
            painter->fillPath(outerPath.subtracted(innerPath), borderColor);
        painter->fillPath(border > 0 ? innerPath : outerPath, color);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), size); }

private:
    QQuickWindow *m_window;
};

QSGGeometryNode *child(QSGNode *root, int i)
{
    return static_cast<QSGGeometryNode *>(i == 0 ? root->firstChild() : root->firstChild()->nextSibling());
}

} // namespace

CardFrame::CardFrame(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void CardFrame::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void CardFrame::setBorderColor(const QColor &color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    update();
    Q_EMIT borderColorChanged();
}

void CardFrame::setBorderWidth(qreal width)
{
    if (qFuzzyCompare(m_borderWidth, width))
        return;
    m_borderWidth = width;
    update();
    Q_EMIT borderWidthChanged();
}

void CardFrame::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void CardFrame::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// The fringes are half a device pixel wide.
void CardFrame::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *CardFrame::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0) {
        delete old;
        return nullptr;
    }

    const qreal border = std::clamp(m_borderWidth, qreal(0), std::min(w, h) / 2);
    const qreal radius = std::clamp(m_radius, qreal(0), std::min(w, h) / 2);
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *node = static_cast<PaintedFrame *>(old);
        if (!node)
            node = new PaintedFrame(window());
        node->size = size();
        node->color = m_color;
        node->borderColor = m_borderColor;
        node->border = border;
        node->radius = radius;
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }

    QSGNode *root = old;
    if (!root) {
        root = new QSGNode;
        auto *fill = new QSGGeometryNode;
        fill->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0, 0,
                                          QSGGeometry::UnsignedShortType));
        fill->geometry()->setDrawingMode(QSGGeometry::DrawTriangles);
        fill->setMaterial(new QSGFlatColorMaterial);
        fill->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
        auto *rim = new QSGGeometryNode;
        rim->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                         QSGGeometry::UnsignedShortType));
        rim->geometry()->setDrawingMode(QSGGeometry::DrawTriangles);
        rim->setMaterial(new QSGVertexColorMaterial);
        rim->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
        root->appendChildNode(fill);
        root->appendChildNode(rim);
    }

    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal fringe = 0.5 / dpr;
    Shape shape;
    shape.width = w;
    shape.height = h;
    shape.radius = radius;
    shape.segments = std::clamp(int(std::ceil(shape.radius * dpr * 0.8)), 1, 24);
    const QColor borderColor = border > 0 ? m_borderColor : m_color;
    const QColor clear(0, 0, 0, 0);

    const qreal insets[kOutlines] = { -fringe, fringe, std::max(border - fringe, fringe), border + fringe };
    const QColor colours[kOutlines] = { clear, borderColor, borderColor, m_color };
    const int points = shape.points();

    // The inside, within the border's inner fringe: the innermost outline's polygon cut into three
    // axis-aligned bands (the middle between the corners' centres, and above and below it between the
    // corners) and a fan in each corner from its centre over its arc. The same pixels as one fan from the
    // middle, but a software rasteriser fills the bands' tiles whole instead of testing every pixel along
    // the long diagonals of a fan.
    auto *fill = child(root, 0);
    QSGGeometry *fg = fill->geometry();
    const bool hasFill = m_color.alpha() > 0;
    const qreal inset = insets[kOutlines - 1];
    const qreal centre = std::max(radius, inset);
    const QRectF bands[3] = { QRectF(QPointF(inset, centre), QPointF(w - inset, h - centre)),
                              QRectF(QPointF(centre, inset), QPointF(w - centre, centre)),
                              QRectF(QPointF(centre, h - centre), QPointF(w - centre, h - inset)) };
    int bandCount = 0;
    for (const QRectF &band : bands)
        bandCount += band.width() > 0 && band.height() > 0;
    const int arc = shape.segments + 1;
    fg->allocate(hasFill ? 4 * bandCount + 4 * (arc + 1) : 0, hasFill ? 6 * bandCount + 4 * 3 * shape.segments : 0);
    if (hasFill) {
        QSGGeometry::Point2D *v = fg->vertexDataAsPoint2D();
        quint16 *index = fg->indexDataAsUShort();
        quint16 next = 0;
        for (const QRectF &band : bands) {
            if (band.width() <= 0 || band.height() <= 0)
                continue;
            v[next].set(float(band.left()), float(band.top()));
            v[next + 1].set(float(band.right()), float(band.top()));
            v[next + 2].set(float(band.left()), float(band.bottom()));
            v[next + 3].set(float(band.right()), float(band.bottom()));
            for (const int k : { 0, 1, 2, 1, 3, 2 })
                *index++ = quint16(next + k);
            next += 4;
        }
        for (int corner = 0; corner < 4; ++corner) {
            const qreal cx = corner == 1 || corner == 2 ? w - centre : centre;
            const qreal cy = corner >= 2 ? h - centre : centre;
            const quint16 hub = next;
            v[next++].set(float(cx), float(cy));
            for (int step = 0; step < arc; ++step) {
                const QPointF p = shape.point(inset, corner * arc + step);
                v[next++].set(float(p.x()), float(p.y()));
                if (step > 0) {
                    *index++ = hub;
                    *index++ = quint16(hub + step);
                    *index++ = quint16(hub + step + 1);
                }
            }
        }
    }
    static_cast<QSGFlatColorMaterial *>(fill->material())->setColor(m_color);
    fill->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);

    auto *rim = child(root, 1);
    QSGGeometry *rg = rim->geometry();
    rg->allocate(kOutlines * points, (kOutlines - 1) * points * 6);
    QSGGeometry::ColoredPoint2D *v = rg->vertexDataAsColoredPoint2D();
    for (int k = 0; k < kOutlines; ++k) {
        for (int i = 0; i < points; ++i)
            setVertex(v[k * points + i], shape.point(insets[k], i), colours[k]);
    }
    quint16 *index = rg->indexDataAsUShort();
    for (int k = 0; k + 1 < kOutlines; ++k) {
        for (int i = 0; i < points; ++i) {
            const int j = (i + 1) % points;
            const auto a = quint16(k * points + i), b = quint16(k * points + j);
            const auto c = quint16((k + 1) * points + i), d = quint16((k + 1) * points + j);
            *index++ = a;
            *index++ = b;
            *index++ = c;
            *index++ = b;
            *index++ = d;
            *index++ = c;
        }
    }
    rim->markDirty(QSGNode::DirtyGeometry);
    return root;
}
