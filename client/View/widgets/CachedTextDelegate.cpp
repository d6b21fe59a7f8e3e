#include "CachedTextDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <utility>

namespace {

constexpr int kMaxShaped = 2048;

// Texts the style would break into lines or cut at a tab-like mark.
bool breaksLines(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c.unicode() == 0x9c)
            return true;
    }
    return false;
}

// One line laid out over the width, as the style lays a cell's text out.
void layOut(QTextLayout &layout, int lineWidth)
{
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

} // namespace

CachedTextDelegate::CachedTextDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

CachedTextDelegate::~CachedTextDelegate() = default;

bool CachedTextDelegate::sameSetting(const QStyleOptionViewItem &opt, const QStyle *style) const
{
    if (style == m_style && opt.font == m_font)
        return true;
    m_shaped.clear();
    m_textRects.clear();
    m_style = style;
    m_font = opt.font;
    return false;
}

CachedTextDelegate::Shaped CachedTextDelegate::shape(const Key &key, const QStyleOptionViewItem &opt,
                                                     const QStyle *style) const
{
    Shaped shaped;
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = QRect(QPoint(0, 0), key.size).adjusted(textMargin, 0, -textMargin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));

    // Where the style starts the text, and whether it elides it. The glyphs are kept with the
    // layout (by default a layout drops them after laying out and shapes again to draw).
    auto measured = std::make_shared<QTextLayout>(key.text, opt.font);
    measured->setCacheEnabled(true);
    measured->setTextOption(textOption);
    layOut(*measured, textRect.width());
    if (measured->lineCount() != 1)
        return shaped;
    const QTextLine line = measured->lineAt(0);
    const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 measured->boundingRect().size().toSize(), textRect);
    // A line above the visible part: the style's own handling.
    if (line.height() + layoutRect.top() <= textRect.top())
        return shaped;
    shaped.offset = QPointF(textRect.x(), layoutRect.top());
    if (line.naturalTextWidth() <= textRect.width()) {
        shaped.layout = std::move(measured);
        return shaped;
    }
    const QString elided = QFontMetrics(opt.font).elidedText(key.text, opt.textElideMode, textRect.width(), 0);
    shaped.layout = std::make_shared<QTextLayout>(elided, opt.font);
    shaped.layout->setCacheEnabled(true);
    shaped.layout->setTextOption(textOption);
    layOut(*shaped.layout, textRect.width());
    return shaped;
}

void CachedTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const bool plain = !opt.text.isEmpty() && (opt.features & ~QStyleOptionViewItem::Alternate) == QStyleOptionViewItem::HasDisplay
                       && !(opt.state & (QStyle::State_Selected | QStyle::State_Editing | QStyle::State_HasFocus))
                       && opt.showDecorationSelected && !breaksLines(opt.text);
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    sameSetting(opt, style);

    // With the decoration drawn as selected the text takes the whole cell after the margins,
    // whatever the text: the rectangle is measured once for each cell size.
    const quint64 sizeKey = (quint64(quint32(opt.rect.width())) << 32) | quint32(opt.rect.height());
    auto rect = m_textRects.constFind(sizeKey);
    if (rect == m_textRects.constEnd()) {
        QStyleOptionViewItem at = opt;
        at.rect.moveTopLeft(QPoint(0, 0));
        rect = m_textRects.insert(sizeKey, style->subElementRect(QStyle::SE_ItemViewItemText, &at, widget));
    }
    const QRect textRect = rect.value().translated(opt.rect.topLeft());

    const Key key{opt.text, textRect.size(), int(opt.displayAlignment), int(opt.textElideMode), int(opt.direction)};
    auto found = m_shaped.constFind(key);
    if (found == m_shaped.constEnd()) {
        if (m_shaped.size() >= kMaxShaped)
            m_shaped.clear();
        found = m_shaped.insert(key, shape(key, opt, style));
    }
    if (!found.value().layout) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    // Background (and anything else of the cell) by the style, the text from its kept layout.
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, QPalette::Text));
    found.value().layout->draw(painter, QPointF(textRect.topLeft()) + found.value().offset);
    painter->restore();
}
