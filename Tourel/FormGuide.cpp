/*
 * Shows three guide pages in one stacked widget and turns Start and the close requests into a
 * single finish sequence. The page buttons only switch the stack index; Start calls finish()
 * directly, and the close buttons reach it through closeEvent(). finish() stores the first-start
 * mark, asks the waker to reach the client and returns; the answer arrives in finished(), which
 * ends the program or leaves the window open for another try. m_finishing marks the wait and
 * m_closed an accepted close, and together they decide what a further close request does.
 */
#include "FormGuide.h"

#include "ClientWaker.h"
#include "GuideSettings.h"
#include "ui_FormGuide.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QPointer>

FormGuide::FormGuide(QWidget *parent)
    : FormGuide(Options(), parent)
{
}

FormGuide::FormGuide(Options options, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FormGuide)
    , m_options(std::move(options))
{
    // Both defaults are filled in here because finish() and finished() call them without a null
    // check.
    if (!m_options.waker)
        m_options.waker = std::make_shared<LocalSocketWaker>();
    if (!m_options.exit)
        m_options.exit = [](int code) { QCoreApplication::exit(code); };
    Q_INIT_RESOURCE(guide); // the pictures live in a static library
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    if (readReg(GuideSettings::settingsKey(), QStringLiteral("ThirdPart")) == QLatin1String("LumenoRender")) {
        setWindowIcon(QIcon(QStringLiteral(":/resources/LumenoRenderLogoOnline.ico")));
        setWindowTitle(tr("Korvane•Lumeno渲版"));
    } else {
        setWindowIcon(QIcon(QStringLiteral(":/resources/logoOnline.ico")));
        setWindowTitle(tr("Korvane"));
    }
    setPage1Dots();
    setPage2Dots();
    setPage3Dots();
    setEnglishBackgrounds();
}

FormGuide::~FormGuide()
{
    delete ui;
}

QString FormGuide::readReg(const QString &key, const QString &name)
{
    return GuideSettings::readReg(key, name);
}

// Each page has its own three buttons, so its selected dot is set once in the constructor and
// showPage() has nothing to update.
void FormGuide::setDots(QToolButton *a, QToolButton *b, QToolButton *c, int selected)
{
    QToolButton *buttons[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setIcon(QIcon(i == selected ? QStringLiteral(":/resources/selected.png")
                                                : QStringLiteral(":/resources/unselected.png")));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
}

void FormGuide::setPage1Dots()
{
    setDots(ui->m_toolButton1, ui->m_toolButton2, ui->m_toolButton3, 0);
}

void FormGuide::setPage2Dots()
{
    setDots(ui->m_toolButton4, ui->m_toolButton5, ui->m_toolButton6, 1);
}

void FormGuide::setPage3Dots()
{
    setDots(ui->m_toolButton7, ui->m_toolButton8, ui->m_toolButton9, 2);
}

void FormGuide::setEnglishBackgrounds()
{
    // Only the exact text "en-us" replaces the pictures; a missing value reads as empty and keeps
    // what setupUi() set.
    if (readReg(GuideSettings::settingsKey(), QStringLiteral("Language")) != QLatin1String("en-us"))
        return;
    ui->page1->setStyleSheet(QStringLiteral("#page1{background-image: url(:/resources/Guide1.jpg);}"));
    ui->page2->setStyleSheet(QStringLiteral("#page2{background-image: url(:/resources/Guide2.jpg);}"));
    ui->page3->setStyleSheet(QStringLiteral("#page3{background-image: url(:/resources/Guide3.jpg);}"));
}

void FormGuide::showPage(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
}

// setupUi() connects these slots by name, from the pattern on_objectName_signalName, so renaming
// only the slot or only its widget breaks the link without a compile error.
void FormGuide::on_m_pushButtonNext1_clicked() { showPage(1); }
void FormGuide::on_m_pushButtonNext2_clicked() { showPage(2); }
void FormGuide::on_m_pushButtonStart_clicked() { finish(); }
void FormGuide::on_m_pushButtonClose1_clicked() { close(); }
void FormGuide::on_m_pushButtonClose2_clicked() { close(); }
void FormGuide::on_m_pushButtonClose3_clicked() { close(); }
void FormGuide::on_m_toolButton1_clicked() { showPage(0); }
void FormGuide::on_m_toolButton2_clicked() { showPage(1); }
void FormGuide::on_m_toolButton3_clicked() { showPage(2); }
void FormGuide::on_m_toolButton4_clicked() { showPage(0); }
void FormGuide::on_m_toolButton5_clicked() { showPage(1); }
void FormGuide::on_m_toolButton6_clicked() { showPage(2); }
void FormGuide::on_m_toolButton7_clicked() { showPage(0); }
void FormGuide::on_m_toolButton8_clicked() { showPage(1); }
void FormGuide::on_m_toolButton9_clicked() { showPage(2); }

// A close button and the window manager's close both end in the finish: the client is always
// woken, or at least the guide never runs again.
void FormGuide::closeEvent(QCloseEvent *event)
{
    if (m_finishing && !m_closed && !event->spontaneous()) {
        event->ignore(); // a close button during the wait does nothing
        return;
    }
    // Set before finish(), because finished() reads it to decide whether a failed wake-up still
    // has a window to return to.
    m_closed = true;
    event->accept();
    if (!m_finishing)
        finish();
}

void FormGuide::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    // Written before the wake-up, so it does not depend on the client's answer.
    GuideSettings::writeIsFirstStart(QStringLiteral("0"));
    // The answer can come after the window is destroyed; the guarded pointer then turns it into a
    // no-op.
    QPointer<FormGuide> self(this);
    m_options.waker->wake(m_options.wakeTimeoutMs, [self](bool woke) {
        if (self)
            self->finished(woke);
    });
}

void FormGuide::finished(bool woke)
{
    // Cleared first so that Start works again when the wake-up failed and the window is still
    // open.
    m_finishing = false;
    if (woke) {
        m_options.exit(0);
        return;
    }
    qDebug().noquote() << "the client did not answer the wake-up call";
    // Closed by a button or the window manager: nothing is left to show.
    if (m_closed)
        m_options.exit(0);
}
