#pragma once
// Paints a cell as QStyledItemDelegate does, with the text's layout kept from paint to paint.
// Lists repaint the same texts over and over (paging, hover); shaping each text again on every
// paint cost more than the rest of the cell. Cells it cannot reproduce exactly (check boxes,
// pictures with text, wrapped or multi-line text, selected or edited cells) go the plain way.

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

class CachedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CachedTextDelegate(QObject *parent = nullptr);
    ~CachedTextDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Key
    {
        QString text;
        QSize size;  // of the text's rectangle
        int alignment = 0;
        int elideMode = 0;
        int direction = 0;
        bool operator==(const Key &o) const
        {
            return size == o.size && alignment == o.alignment && elideMode == o.elideMode && direction == o.direction
                   && text == o.text;
        }
    };
    friend uint qHash(const Key &key, uint seed) { return qHash(key.text, seed) ^ uint(key.size.width() * 31 + key.size.height()); }

    struct Shaped
    {
        std::shared_ptr<QTextLayout> layout;  // null: the style draws this text itself
        QPointF offset;                       // of the layout from the text rectangle's corner
    };

    bool sameSetting(const QStyleOptionViewItem &opt, const QStyle *style) const;
    Shaped shape(const Key &key, const QStyleOptionViewItem &opt, const QStyle *style) const;

    // Valid while font, style and its margin stay as they were measured for.
    mutable QFont m_font;
    mutable const QStyle *m_style = nullptr;
    mutable QHash<Key, Shaped> m_shaped;
    mutable QHash<quint64, QRect> m_textRects;  // by cell size: the text's rectangle in the cell
};
