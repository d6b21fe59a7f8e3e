/*
 * Shows rows whose button column is mostly paint: StripDelegate fills the cell and draws a cached
 * picture over it, while one cell at a time, tracked by m_live, carries a widget from the factory.
 * Entering a row, pressing on a picture and calling strip() go through makeLive(), which takes the
 * widget from the old row and gives one to the new. m_live is persistent, so it follows its record
 * through inserts and removals. Changes the model announces reach onDataChanged(), which rebuilds
 * or recolours just the live strip. No strip appears before setStripFactory() is called.
 */
#include "TransferTableView.h"

#include "TransferListCells.h"
#include "TransferRowsModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Paints a strip cell: the row colour, then the strip's picture unless the real strip is there.
class StripDelegate : public QStyledItemDelegate
{
public:
    explicit StripDelegate(TransferTableView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The fill comes first because the pictures are transparent around the buttons, which lets
        // rows of different colours share one.
        painter->fillRect(option.rect, index.data(TransferRoles::RowColorRole).value<QColor>());
        if (index.row() == m_view->liveStripRow())
            return;
        const QPixmap picture = m_view->stripPicture(index, option.rect.size());
        if (!picture.isNull())
            painter->drawPixmap(option.rect.topLeft(), picture);
    }

private:
    TransferTableView *m_view;
};

} // namespace

TransferTableView::TransferTableView(QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(TransferListCells::kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setIconSize(QSize(22, 26));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // The entered signal needs this: without tracking it comes only while a mouse button is held.
    setMouseTracking(true);
    setSortingEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pictureHost = new QWidget(this);
    m_pictureHost->setObjectName(QStringLiteral("stripPictureHost"));
    m_pictureHost->hide();
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        makeLive(index.row());
        emit cellEntered(index.row(), index.column());
    });
}

void TransferTableView::setStripFactory(int column, std::function<QWidget *(const QModelIndex &)> factory)
{
    if (m_stripColumn >= 0)
        setItemDelegateForColumn(m_stripColumn, nullptr);
    m_stripColumn = column;
    m_factory = std::move(factory);
    m_pictures.clear();
    if (m_stripColumn >= 0)
        setItemDelegateForColumn(m_stripColumn, new StripDelegate(this));
}

void TransferTableView::setModel(QAbstractItemModel *newModel)
{
    QTableView::setModel(newModel);
    m_live = QPersistentModelIndex();
    if (newModel)
        connect(newModel, &QAbstractItemModel::dataChanged, this, &TransferTableView::onDataChanged);
}

void TransferTableView::retire(QWidget *strip)
{
    // The view deletes a replaced strip later (it may be the sender of a click): out of sight now.
    if (strip)
        strip->hide();
}

QWidget *TransferTableView::liveWidget() const
{
    return m_live.isValid() ? indexWidget(m_live) : nullptr;
}

QWidget *TransferTableView::strip(int row)
{
    return makeLive(row);
}

int TransferTableView::stripCount() const
{
    return liveWidget() ? 1 : 0;
}

QWidget *TransferTableView::makeLive(int row)
{
    if (!m_factory || m_stripColumn < 0 || !model() || row < 0 || row >= model()->rowCount())
        return nullptr;
    if (m_live.isValid() && m_live.row() == row) {
        // Reusing the widget keeps its state while the mouse moves within the row; if the factory
        // gave none before, it is asked again.
        if (QWidget *w = liveWidget())
            return w;
    }
    if (m_live.isValid()) {
        const QModelIndex before = m_live;
        retire(liveWidget());
        setIndexWidget(before, nullptr);  // its cell shows the picture again
        update(before);
    }
    const QModelIndex at = model()->index(row, m_stripColumn);
    // Set before the strip is coloured: colourStrip() ignores a row that is not the live one.
    m_live = QPersistentModelIndex(at);
    setIndexWidget(at, m_factory(at));
    colourStrip(row);
    return indexWidget(at);
}

QPixmap TransferTableView::stripPicture(const QModelIndex &index, const QSize &size)
{
    if (!m_factory || size.isEmpty())
        return QPixmap();
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1/%2x%3@%4")
                            .arg(index.data(TransferRoles::StripRole).toInt())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    auto it = m_pictures.find(key);
    if (it != m_pictures.end())
        return it.value();
    // Drawn from a strip made for this row: the same look as the real one, without its colour
    // (the cell is filled first).
    QWidget *w = m_factory(index);
    QPixmap picture;
    if (w) {
        w->setParent(m_pictureHost);
        w->resize(size);
        w->ensurePolished();
        // A strip that was never shown has not been laid out yet; without this its buttons could
        // be drawn in the wrong places.
        if (w->layout())
            w->layout()->activate();
        picture = QPixmap(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        w->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        delete w;
        ++m_picturesMade;
    }
    // A null picture is kept too, so a factory that made nothing for this key is not asked again
    // until the cache is cleared.
    m_pictures.insert(key, picture);
    return picture;
}

void TransferTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
}

void TransferTableView::changeEvent(QEvent *event)
{
    // Another look: the pictures are drawn again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_pictures.clear();
    QTableView::changeEvent(event);
}

void TransferTableView::mousePressEvent(QMouseEvent *event)
{
    // A press on a picture (no mouse move came first): the row takes its real strip and the
    // button there is clicked on release, as a real one would be.
    m_pressed = nullptr;
    const QModelIndex at = indexAt(event->pos());
    // In the live row a button gets the press itself, so this branch is for rows still showing a
    // picture.
    if (event->button() == Qt::LeftButton && at.isValid() && at.column() == m_stripColumn && at.row() != liveStripRow()) {
        if (QWidget *w = makeLive(at.row())) {
            w->show();
            if (w->layout())
                w->layout()->activate();
            auto *button = qobject_cast<QAbstractButton *>(viewport()->childAt(event->pos()));
            if (button && button->isVisible() && button->isEnabled()) {
                m_pressed = button;
                return;
            }
        }
    }
    QTableView::mousePressEvent(event);
}

void TransferTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // Null when the pressed button was deleted in the meantime; the release then goes to the table
    // as usual.
    if (QAbstractButton *button = m_pressed.data()) {
        // Cleared before click(), whose slots may replace this very strip. A release away from the
        // button drops the press without a click.
        m_pressed = nullptr;
        if (viewport()->childAt(event->pos()) == button)
            button->click();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TransferTableView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    const int live = liveStripRow();
    // With no live strip, live is -1 and lies above the changed rows, so this returns.
    if (live < topLeft.row() || live > bottomRight.row())
        return;
    if (m_stripColumn < topLeft.column() || m_stripColumn > bottomRight.column())
        return;
    // TransferRowsModel names StripRole only when the strip key changed, so a new speed or
    // percentage leaves the buttons alone.
    if (roles.contains(TransferRoles::StripRole)) {
        retire(liveWidget());
        setIndexWidget(m_live, m_factory(m_live));
        colourStrip(live);
        return;
    }
    if (roles.isEmpty() || roles.contains(Qt::BackgroundRole))
        colourStrip(live);
}

void TransferTableView::colourStrip(int row)
{
    if (row != liveStripRow())
        return;
    QWidget *w = liveWidget();
    if (!w)
        return;
    const QColor colour = model()->index(row, m_stripColumn).data(TransferRoles::RowColorRole).value<QColor>();
    const QString sheet = QStringLiteral("background-color:") + colour.name();
    // Setting a style sheet makes Qt restyle the strip and its children, so an unchanged colour is
    // skipped.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}
