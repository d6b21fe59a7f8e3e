/*
 * Draws a percentage bar with no painting code of its own: a label gets a style sheet whose
 * background is the bar and a text that is the percentage. Both constructors build the label first
 * and then show 0, and setProgress later replaces style sheet and text together through styleFor
 * and textFor. Clicks on the label and the mouse entering the widget go out as signals with the id
 * given at construction, or 0 for the capacity bar.
 */
#include "FormMyProgress.h"

#include "LabelForProgress.h"

#include <QHBoxLayout>

namespace {

// Six significant digits with a decimal point in any locale, as a style sheet needs it; a comma
// would split the gradient's arguments.
QString stop(double p)
{
    return QString::number(p, 'g', 6);
}

// The fragments of one look: border and colours for the empty, full and partial bar.
struct ProgressLook
{
    const char *radius;
    const char *border;
    const char *emptyBackground;
    const char *fullBorder;
    const char *fullBackground;
    const char *fillFrom;
    const char *fillTo;
    const char *restFrom;
    const char *restTo;
    const char *emptyColor;
    const char *fullColor;
};

// Indexed by style kind and filled by position, so the order of the rows and of the strings in
// each row must follow the kinds and the fields of ProgressLook.
const ProgressLook kLooks[3] = {
    // list
    {"border-radius:7px;", "border: 1px solid #e2e7ee;", "background-color: #e2e7ee;", "border: 1px solid #6f7d95;",
     "background-color: #6f7d95;", "#95a7bc", "#6f7d95", "#95a7bc", "#e2e7ee", "color:#354052;", "color:#ffffff;"},
    // error
    {"border-radius:7px;", "border: 1px solid #b7380a;", "background-color: #95a7bc;", "border: 1px solid #b7380a;",
     "background-color: #b7380a;", "#b7380a", "#b7380a", "#95a7bc", "#95a7bc", "color:white;", "color:white;"},
    // capacity
    {"border-radius:10px;", "border: 1px solid rgb(45,83,125);", "background-color: transparent;",
     "border: 1px solid rgb(45,83,125);", "background-color: rgb(45,83,125);", "rgb(45,83,125)", "rgb(45,83,125)",
     "transparent", "transparent", "color:rgb(135,169,205);", "color:rgb(135,169,205);"},
};

} // namespace

FormMyProgress::FormMyProgress(int id, QWidget *parent)
    : QWidget(parent)
    , id(id)
    , styleKind(0)
{
    build();
    setProgress(0);
    m_label->setFixedHeight(15);
    setAttribute(Qt::WA_MouseTracking);
}

FormMyProgress::FormMyProgress(QWidget *parent)
    : QWidget(parent)
    , id(0)
    , styleKind(2)
{
    build();
    setProgress(0);
    m_label->setFixedHeight(20);
}

FormMyProgress::~FormMyProgress() = default;

void FormMyProgress::build()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormMyProgress"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *center = new QWidget(this);
    center->setObjectName(QStringLiteral("CenterWidget"));
    outer->addWidget(center);
    auto *inner = new QHBoxLayout(center);
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    m_label = new LabelForProgress(center);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setText(tr("TextLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_label);
    connect(m_label, &LabelForProgress::signalClicked, this, &FormMyProgress::slotClicked);
}

// Anything at or below 0 takes the empty look and exactly 100 the full one, both in one plain
// colour; values between get a gradient. The border radius comes first in each of them.
QString FormMyProgress::styleFor(int kind, int percent)
{
    if (kind < 0 || kind > 2)
        return QString();
    const ProgressLook &look = kLooks[kind];
    QString sheet = QLatin1String(look.radius);
    if (percent <= 0)
        return sheet + QLatin1String(look.border) + QLatin1String(look.emptyBackground) + QLatin1String(look.emptyColor)
               + (kind == 0 ? QStringLiteral("font-size:12px;") : QString());
    if (percent == 100)
        return sheet + QLatin1String(look.fullBorder) + QLatin1String(look.fullBackground) + QLatin1String(look.fullColor)
               + (kind == 0 ? QStringLiteral("font-size:12px;") : QString());
    // Two stops 0.01 apart make the edge look sharp. At 40 percent the fill runs from 0 to 0.395,
    // the rest from 0.405 to 1.
    const double p = percent / 100.0;
    sheet += QLatin1String(look.fullBorder);
    sheet += QStringLiteral("background-color:qlineargradient(") + QStringLiteral("spread:pad, x1:0,y1:0,x2:1,y2:0,");
    sheet += QStringLiteral("stop:0 ") + QLatin1String(look.fillFrom) + QStringLiteral(",");
    sheet += QStringLiteral("stop:") + stop(p - 0.005) + QLatin1Char(' ') + QLatin1String(look.fillTo) + QStringLiteral(",");
    sheet += QStringLiteral("stop:") + stop(p + 0.005) + QLatin1Char(' ') + QLatin1String(look.restFrom) + QStringLiteral(",");
    sheet += QStringLiteral("stop:1 ") + QLatin1String(look.restTo) + QStringLiteral(");");
    // In the list look the fill passes under the centred text, so past 55 percent the text turns
    // white; at 55 it is still dark.
    if (kind == 0)
        sheet += percent > 55 ? QStringLiteral("color:#ffffff;") : QStringLiteral("color:#354052;");
    else
        sheet += QLatin1String(look.fullColor);
    return sheet;
}

// The ends are tested before the kind, so an error bar still reads 0% or 100% there and shows its
// error text only in between.
QString FormMyProgress::textFor(int kind, int percent)
{
    if (kind < 0 || kind > 2)
        return QString();
    if (percent <= 0)
        return QStringLiteral("0%");
    if (percent == 100)
        return QStringLiteral("100%");
    if (kind == 1)
        return tr("上传异常");
    return QString::number(percent) + QLatin1Char('%');
}

// Reads the kind at the moment of the call: setProgressStyle alone changes nothing on screen until
// the next setProgress. It also overwrites a text given through setText.
void FormMyProgress::setProgress(int percent)
{
    if (styleKind < 0 || styleKind > 2)
        return;
    m_label->setStyleSheet(styleFor(styleKind, percent));
    m_label->setText(textFor(styleKind, percent));
}

// Sizes the label, not this widget, and hides QWidget's function of the same name, which is not
// virtual: a call through a QWidget pointer would size the outer widget instead.
void FormMyProgress::setFixedHeight(int h)
{
    m_label->setFixedHeight(h);
}

void FormMyProgress::setFixedWidth(int w)
{
    m_label->setFixedWidth(w);
}

void FormMyProgress::setText(const QString &text)
{
    m_label->setText(text);
}

void FormMyProgress::slotClicked()
{
    emit signalClicked(id);
}

void FormMyProgress::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    emit signalEnter(id);
}
