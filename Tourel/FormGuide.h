#pragma once
// The first-start guide: three full-window pages, then the finish: IsFirstStart = "0" and a
// wake-up call to the waiting client. The wake-up wait is asynchronous; while it runs, Start and
// the close buttons do nothing, and the window keeps painting.

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class FormGuide;
}
class ClientWaker;
class QToolButton;

class FormGuide : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        std::shared_ptr<ClientWaker> waker;     // the client's single-instance name by default
        int wakeTimeoutMs = 3000;
        std::function<void(int code)> exit;    // ends the program (QCoreApplication::exit by default)
    };

    explicit FormGuide(QWidget *parent = nullptr);
    FormGuide(Options options, QWidget *parent = nullptr);
    ~FormGuide() override;

    bool isFinishing() const { return m_finishing; }

    QString readReg(const QString &key, const QString &name);
    void setPage1Dots();
    void setPage2Dots();
    void setPage3Dots();
    void setEnglishBackgrounds();

private slots:
    void on_m_pushButtonNext1_clicked();
    void on_m_pushButtonNext2_clicked();
    void on_m_pushButtonStart_clicked();
    void on_m_pushButtonClose1_clicked();
    void on_m_pushButtonClose2_clicked();
    void on_m_pushButtonClose3_clicked();
    void on_m_toolButton1_clicked();
    void on_m_toolButton2_clicked();
    void on_m_toolButton3_clicked();
    void on_m_toolButton4_clicked();
    void on_m_toolButton5_clicked();
    void on_m_toolButton6_clicked();
    void on_m_toolButton7_clicked();
    void on_m_toolButton8_clicked();
    void on_m_toolButton9_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setDots(QToolButton *a, QToolButton *b, QToolButton *c, int selected);
    void showPage(int index);
    void finish();
    void finished(bool woke);

    Ui::FormGuide *ui;
    Options m_options;
    bool m_finishing = false;
    bool m_closed = false;
};
