#pragma once
// The paging controls every list shares: the summary, first, previous, the page box, next and
// last. The bar works out the page each control asks for from Paging_c's bounds; the list says
// what previous and next count from and what an empty page box means, shows its own texts and
// requests the page.

#include "Paging.h"

#include <QSize>
#include <QString>
#include <QWidget>

class LineEditPageNum;
class QHBoxLayout;
class QLabel;
class QPushButton;

class PagingBar final : public QWidget
{
    Q_OBJECT
public:
    enum Source { First, Previous, Next, Last, Box };
    // What previous and next step from: the number in the page box (a number typed without
    // Enter counts) or the page shown.
    enum class Step { FromBox, FromCurrent };
    // A page box that holds no number: read as 0, as the page shown, or the last page is asked.
    enum class EmptyBox { AsZero, AsCurrent, AsLastPage };

    struct Look_c
    {
        // The object names the lists' style sheets and their callers know.
        QString summaryName = QStringLiteral("m_labelPageInfo");
        QString firstName = QStringLiteral("m_pushButtonFirstPage");
        QString previousName = QStringLiteral("m_pushButtonPrePage");
        QString boxName = QStringLiteral("m_lineEditPageIndex");
        QString nextName = QStringLiteral("m_pushButtonNextPage");
        QString lastName = QStringLiteral("m_pushButtonLastPage");
        bool summaryGapStretches = false;  // a stretch between the summary and the controls
        int spacing = 0;
        QSize edgeSize{26, 24};            // first and last; an empty size leaves them free
        QSize arrowSize{24, 24};
        QSize boxSize{38, 20};
        QSize edgeIconSize{14, 16};
        QSize arrowIconSize{12, 16};
        int edgeHeight = 0;                // a fixed height of text buttons (edgeSize empty)
        QString firstText;                 // empty: the first.gif and last.gif pictures
        QString lastText;
        bool edgeButtonsShown = false;
        bool boxEditable = true;
        bool arrowsOwnStyle = false;       // the arrows carry their transparent look themselves
    };
    struct Rules_c
    {
        Step step = Step::FromBox;
        EmptyBox emptyPrevious = EmptyBox::AsZero;
        EmptyBox emptyNext = EmptyBox::AsZero;
        // Previous and next stay within 1 .. the last page; a list whose arrows are off at its
        // ends and that knows no last page before its first reply steps freely.
        bool clamped = true;
    };

    explicit PagingBar(const Look_c &look, const Rules_c &rules, QWidget *parent = nullptr);
    explicit PagingBar(QWidget *parent = nullptr);

    // The reply's page: the page box, the summary and the buttons by the pages around it.
    void showPage(const Paging_c &paging, int page);
    // The buttons and the bounds alone: previous and first while first < current, next and last
    // while current < last.
    void setPages(int first, int current, int last);
    void setSummary(const QString &text);
    void setBoxPage(int page);
    // An arrow enabled or not, with the picture of its state.
    void setArrowEnabled(Source arrow, bool enabled);

    // The page the control asks for, within 1 .. the last page.
    int pageFor(Source source, int boxPage = 0) const;
    // Asks for the page of a control as its click does (the lists' named paging slots).
    void ask(Source source) { emit pageWanted(pageFor(source), source); }
    void askBox(int page) { emit pageWanted(pageFor(Box, page), Box); }

    int currentPage() const { return m_current; }
    int lastPage() const { return m_last; }
    QLabel *summaryLabel() const { return m_summary; }
    LineEditPageNum *pageBox() const { return m_box; }
    QPushButton *button(Source source) const;
    QHBoxLayout *row() const { return m_row; }

signals:
    void pageWanted(int page, PagingBar::Source source);

private:
    QPushButton *makeButton(const QString &name, const QSize &size, const QSize &iconSize);
    int boxNumber(bool *ok) const;

    Look_c m_look;
    Rules_c m_rules;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_firstButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    LineEditPageNum *m_box = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_lastButton = nullptr;
    int m_firstPage = 1;
    int m_current = 1;
    int m_last = 1;
};
