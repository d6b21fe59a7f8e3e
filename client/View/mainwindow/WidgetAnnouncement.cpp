#include "WidgetAnnouncement.h"

#include "AddressOpener.h"

#include "UrlOpener.h"

#include <QDebug>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>

namespace {
const int kStripWidth = 427;
const int kStripHeight = 44;
const int kLabelHeight = 28;
// The line a text stands on, in the middle of the strip (where "暂无公告" rests). A text turns
// inside this line only: the rows above and below it keep the strip's own room against whatever
// lies beside its bar (the cards, a tab bar's line).
const QRect kTextLine(0, (kStripHeight - kLabelHeight) / 2, kStripWidth, kLabelHeight);

// The scrolling text. It is opaque, so a one-pixel step is a copy of what is already drawn plus
// the row that comes into view; that row is copied from a picture of the label taken once per
// text, so the text is not laid out again at every step. Under the pointer (hover look, and
// nothing scrolls) and for rich text the label paints as any label.
class AnnouncementLabel : public QLabel
{
public:
    AnnouncementLabel(QWidget *parent, QWidget *strip)
        : QLabel(parent)
        , m_strip(strip)
    {
        // Filled by paintEvent with the strip's colour (the style sheet gives the label the
        // application's palette, whose background is not the strip's white).
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Takes the picture when the text or look changed; called outside of painting.
    void prepareCache()
    {
        if (cacheUsable() || underMouse() || !isVisible() || size().isEmpty() || !plainText())
            return;
        const qreal ratio = devicePixelRatioF();
        QPixmap picture(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        m_cache = QPixmap();
        render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        m_cache = picture;
        m_cacheText = text();
    }

    bool cacheUsable() const
    {
        return !m_cache.isNull() && m_cacheText == text();
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
        case QEvent::EnabledChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::LocaleChange:
        case QEvent::ScreenChangeInternal:  // another pixel ratio
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            m_cache = QPixmap();
            break;
        default:
            break;
        }
        return QLabel::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!cacheUsable() || underMouse()) {
            {
                QPainter background(this);
                background.fillRect(event->rect(), m_strip->palette().color(QPalette::Window));
            }
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_cache);
    }

private:
    bool plainText() const
    {
        return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    }

    QWidget *m_strip;
    QPixmap m_cache;
    QString m_cacheText;
};

// The strip's text line: it holds the label and clips it. No title and no border, so it has
// nothing to draw; skipping its style sheet paint keeps a scrolling step to the strip's own white
// and the label.
class AnnouncementPanel : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

WidgetAnnouncement::WidgetAnnouncement(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WidgetAnnouncement"));
    setFixedSize(kStripWidth, kStripHeight);
    setWindowTitle(tr("Form"));
    // Opaque: a scrolling step repaints the strip alone, not the page and window under it.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    panel = new AnnouncementPanel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(kTextLine);
    panel->setFixedSize(kTextLine.size());
    panel->setStyleSheet(QStringLiteral("border:none"));
    announcement = new AnnouncementLabel(panel, this);
    announcement->setObjectName(QStringLiteral("announcement"));
    announcement->setGeometry(0, kStripHeight - kTextLine.top(), kStripWidth, kLabelHeight);
    announcement->setMaximumSize(kStripWidth, kLabelHeight);
    announcement->setLineWidth(1);
    // The farm's texts are shown as they are written, never read as markup.
    announcement->setTextFormat(Qt::PlainText);
    announcement->setWordWrap(true);
    connect(&tickTimer, &QTimer::timeout, this, &WidgetAnnouncement::TimeOut);
    connect(this, &WidgetAnnouncement::signalGetUrlPage, this, &WidgetAnnouncement::openUrl);
    startTicking();
}

WidgetAnnouncement::~WidgetAnnouncement() = default;

void WidgetAnnouncement::setTickInterval(int ms)
{
    tickMs = ms;
    if (tickTimer.isActive())
        tickTimer.start(tickMs);
}

QString WidgetAnnouncement::shownText() const
{
    return announcement->text();
}

// The strip scrolls while it should run and can be seen: a strip on a page that is not shown
// keeps its place in the list and its run state, and costs nothing until it shows again.
void WidgetAnnouncement::startTicking()
{
    running = true;
    updateTicking();
}

void WidgetAnnouncement::stopTicking()
{
    running = false;
    updateTicking();
}

// A minimised window stays "visible" to Qt: its strips stop all the same.
void WidgetAnnouncement::updateTicking()
{
    const bool tick = running && isVisible() && !window()->isMinimized();
    if (tick && !tickTimer.isActive())
        tickTimer.start(tickMs);
    else if (!tick && tickTimer.isActive())
        tickTimer.stop();
}

void WidgetAnnouncement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *top = window();
    if (top != this && top != watchedWindow) {
        if (watchedWindow)
            watchedWindow->removeEventFilter(this);
        watchedWindow = top;
        top->installEventFilter(this);
    }
    updateTicking();
}

bool WidgetAnnouncement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow && event->type() == QEvent::WindowStateChange)
        updateTicking();
    return QWidget::eventFilter(watched, event);
}

void WidgetAnnouncement::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateTicking();
}

void WidgetAnnouncement::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTicking();
}

void WidgetAnnouncement::showCurrent()
{
    // Set once: setting the same sheet again polishes the strip again for nothing.
    const QString sheet = QStringLiteral("#announcement{color:#596474;}#announcement:hover{text-decoration:underline;color:#6f7d95;}");
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    const bool hasPage = current < urls.size() && !urls.at(current).isEmpty();
    announcement->setCursor(hasPage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    announcement->setText(texts.at(current));
}

// textY is the label's top in the strip; the label lies in the text line.
void WidgetAnnouncement::moveText()
{
    announcement->move(announcement->x(), textY - kTextLine.top());
}

void WidgetAnnouncement::TimeOut()
{
    if (texts.isEmpty())
        return;
    if (textY < -kLabelHeight) {
        current = current + 1 < texts.size() ? current + 1 : 0;
        showCurrent();
        textY = entryY;
    }
    --textY;
    static_cast<AnnouncementLabel *>(announcement)->prepareCache();
    moveText();
}

void WidgetAnnouncement::slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int count)
{
    texts = list;
    urls = list_Url;
    total = count;
    // New data may be shorter than the old: keep the index inside it.
    if (current >= texts.size())
        current = 0;
}

void WidgetAnnouncement::slotShowAnnouncement(int showType)
{
    if (showType == -1) {
        stopTicking();
        textY = 8;
        announcement->setText(tr("暂无公告"));
        moveText();
        emit signalSetAnnouncementBtnEnabled(false);
        return;
    }
    startTicking();
    emit signalSetAnnouncementBtnEnabled(true);
    const int n = texts.size();
    if (showType == 0)
        current = 0;
    else if (showType == 1)
        current = current > 0 ? current - 1 : n - 1;
    else if (showType == 2)
        current = current + 1 < n ? current + 1 : 0;
    textY = entryY;
    // The page list may be shorter than the texts: a text without a page still shows.
    if (current < 0 || current >= n)
        return;
    showCurrent();
    moveText();
}

void WidgetAnnouncement::slotAnnounceTimerState(bool state)
{
    if (state)
        startTicking();
    else
        stopTicking();
}

void WidgetAnnouncement::openUrl(QString strUrl)
{
    if (!strUrl.isEmpty())
        AddressOpener::open(this, strUrl);
}

void WidgetAnnouncement::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (texts.isEmpty())
        return;
    emit signalGetUrlPage(current < urls.size() ? urls.at(current) : QString());
}

void WidgetAnnouncement::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    stopTicking();
    qDebug() << (tickTimer.isActive() ? "isActive" : "is not Active");
    emit signalAnnounceTimerState(false);
}

void WidgetAnnouncement::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    startTicking();
    qDebug() << (tickTimer.isActive() ? "isActive" : "is not Active");
    emit signalAnnounceTimerState(true);
}
