#pragma once
// The one layout of the row button strips: start, pause, remove and open folder as 20 x 20
// picture buttons side by side, each with its own picture and mouse-over picture.

#include <QPushButton>
#include <QWidget>

struct TransListBtnsForm
{
    QWidget *centralWidget = nullptr;
    QPushButton *m_pushButtonRun = nullptr;
    QPushButton *m_pushButtonPause = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    QPushButton *m_pushButtonOpenFolder = nullptr;

    // withTransferButtons false: the completed list's strip, open folder only.
    void setupUi(QWidget *strip, bool withTransferButtons);
};
