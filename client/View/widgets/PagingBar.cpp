/*
 * Builds a row of paging controls from a Look_c and turns a click, or Enter in the page box, into
 * a page number. The path runs through ask or askBox to pageFor, which works from the bounds last
 * given to setPages and from Rules_c, and out through pageWanted. Asking does not move the bar:
 * the current page and the bounds change only in setPages, so the owner has to call it or showPage
 * once the new page is there.
 */
#include "PagingBar.h"

#include "CachedIcon.h"
#include "LineEditPageNum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The grey pictures are named crosswise: each arrow keeps its direction in both states.
const char *const kPreviousEnabled = ":/resources/4.5.3/客户端新版界面-翻页1.gif";
const char *const kPreviousDisabled = ":/resources/4.5.3/客户端新版界面-翻页2-置灰.gif";
const char *const kNextEnabled = ":/resources/4.5.3/客户端新版界面-翻页2.gif";
const char *const kNextDisabled = ":/resources/4.5.3/客户端新版界面-翻页1-置灰.gif";

} // namespace

PagingBar::PagingBar(QWidget *parent)
    : PagingBar(Look_c(), Rules_c(), parent)
{
}

PagingBar::PagingBar(const Look_c &look, const Rules_c &rules, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("PagingBar"));
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(look.spacing);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(this);
    m_summary->setObjectName(look.summaryName);
    m_row->addWidget(m_summary);
    if (look.summaryGapStretches)
        m_row->addStretch(1);
    // The controls are created in the order they stand in the row, because Qt's Tab key follows
    // creation order by default.
    m_firstButton = makeButton(look.firstName, look.edgeSize, look.edgeIconSize);
    m_previousButton = makeButton(look.previousName, look.arrowSize, look.arrowIconSize);
    m_box = new LineEditPageNum(this);
    m_box->setObjectName(look.boxName);
    m_box->setFixedSize(look.boxSize);
    m_box->setEnabled(look.boxEditable);
    m_nextButton = makeButton(look.nextName, look.arrowSize, look.arrowIconSize);
    m_lastButton = makeButton(look.lastName, look.edgeSize, look.edgeIconSize);
    // firstText alone decides for both edge buttons, so a look that sets it has to set lastText
    // too.
    if (look.firstText.isEmpty()) {
        m_firstButton->setIcon(QIcon(QStringLiteral(":/resources/sysButton/first.gif")));
        m_lastButton->setIcon(QIcon(QStringLiteral(":/resources/sysButton/last.gif")));
    } else {
        m_firstButton->setText(look.firstText);
        m_lastButton->setText(look.lastText);
    }
    if (look.arrowsOwnStyle) {
        // A widget's own style sheet wins over one inherited from its parents, so the arrows stay
        // flat whatever the list styles for its buttons.
        for (QPushButton *b : {m_previousButton, m_nextButton})
            b->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;padding:0px;}"));
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_firstButton, m_previousButton, m_box, m_nextButton, m_lastButton})
        m_row->addWidget(w);
    // A hidden button takes no room in the layout, so without the edge buttons the arrows and the
    // box close up.
    m_firstButton->setVisible(look.edgeButtonsShown);
    m_lastButton->setVisible(look.edgeButtonsShown);

    connect(m_firstButton, &QPushButton::clicked, this, [this] { ask(First); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { ask(Previous); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { ask(Next); });
    connect(m_lastButton, &QPushButton::clicked, this, [this] { ask(Last); });
    connect(m_box, &LineEditPageNum::signalEnterPressed, this, &PagingBar::askBox);
}

// Reads m_look, so it may run only after that member is set. The fixed edgeHeight applies to any
// button whose size is empty, arrows included.
QPushButton *PagingBar::makeButton(const QString &name, const QSize &size, const QSize &iconSize)
{
    auto *button = new QPushButton(this);
    button->setObjectName(name);
    if (size.isValid() && !size.isEmpty())
        button->setFixedSize(size);
    else if (m_look.edgeHeight > 0)
        button->setFixedHeight(m_look.edgeHeight);
    button->setIconSize(iconSize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Returns null for Box, which is not a button; pageBox gives that control.
QPushButton *PagingBar::button(Source source) const
{
    switch (source) {
    case First:
        return m_firstButton;
    case Previous:
        return m_previousButton;
    case Next:
        return m_nextButton;
    case Last:
        return m_lastButton;
    case Box:
        break;
    }
    return nullptr;
}

void PagingBar::showPage(const Paging_c &paging, int page)
{
    // Replaces whatever was typed, so arrows that count from the box start again from the page
    // shown.
    setBoxPage(page);
    setSummary(paging.summary());
    setPages(1, page, paging.lastPage());
}

void PagingBar::setPages(int first, int current, int last)
{
    m_firstPage = first;
    m_current = current;
    m_last = last;
    // With pages 1 to 5 and page 1 current, first and previous go off while next and last stay on;
    // a single page turns all four off.
    const bool previous = first < current;
    const bool next = current < last;
    m_firstButton->setEnabled(previous);
    setArrowEnabled(Previous, previous);
    setArrowEnabled(Next, next);
    m_lastButton->setEnabled(next);
}

void PagingBar::setSummary(const QString &text)
{
    m_summary->setText(text);
}

void PagingBar::setBoxPage(int page)
{
    m_box->setText(QString::number(page));
}

void PagingBar::setArrowEnabled(Source arrow, bool enabled)
{
    // Only the two arrows have a picture for each state; any other source is ignored.
    QPushButton *button = arrow == Previous ? m_previousButton : arrow == Next ? m_nextButton : nullptr;
    if (!button)
        return;
    button->setEnabled(enabled);
    const char *picture = arrow == Previous ? (enabled ? kPreviousEnabled : kPreviousDisabled)
                                            : (enabled ? kNextEnabled : kNextDisabled);
    const QString path = QString::fromUtf8(picture);
    showCachedIcon(button, path);
    // Which picture shows, for those who check it.
    button->setProperty("iconPath", path);
}

int PagingBar::boxNumber(bool *ok) const
{
    return m_box->text().toInt(ok, 10);
}

// Works out the target without changing the bar. boxPage matters only for Box; the arrows read the
// box text themselves when the rule is FromBox.
int PagingBar::pageFor(Source source, int boxPage) const
{
    // A last page of 0, as an empty list may give, counts as 1, so that qBound never gets an upper
    // limit below its lower one.
    const int last = qMax(m_last, 1);
    auto clamp = [last](int page) { return qBound(1, page, last); };
    if (source == First)
        return 1;
    if (source == Last)
        return last;
    if (source == Box)
        return clamp(boxPage);
    const EmptyBox empty = source == Previous ? m_rules.emptyPrevious : m_rules.emptyNext;
    int from = m_current;
    // With page 3 shown and 7 typed but not entered, next asks for 8, or for 7 if that is the last
    // page and the rule clamps.
    if (m_rules.step == Step::FromBox) {
        bool ok = false;
        from = boxNumber(&ok);
        if (!ok) {
            // Returned without a step, so either arrow with this rule goes straight to the last
            // page.
            if (empty == EmptyBox::AsLastPage)
                return last;
            from = empty == EmptyBox::AsCurrent ? m_current : 0;
        }
    }
    const int step = source == Previous ? from - 1 : from + 1;
    // From an empty box read as 0, next gives 1 and previous gives -1, which clamping raises to 1;
    // without clamping the bare step goes out.
    return m_rules.clamped ? clamp(step) : step;
}
