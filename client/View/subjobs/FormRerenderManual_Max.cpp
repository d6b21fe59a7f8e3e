/*
 * Fills the 3ds Max re-render page with one order and its cameras, and turns the user's
 * confirmation into a request signal. The base page calls back through confirmed and cancelled;
 * clearData should come before each setOrderInfo, which only appends cameras.
 */
#include "FormRerenderManual_Max.h"

#include "StyledComboBox.h"

FormRerenderManual_Max::FormRerenderManual_Max(QWidget *parent)
    : RerenderManualPage(QStringLiteral("FormRerenderManual_Max"), 422, parent)
{
    setMinimumSize(422, 260);
    m_comboBoxCamera = new StyledComboBox(this);
    m_comboBoxCamera->setObjectName(QStringLiteral("m_comboBoxCamera"));
    m_comboBoxCamera->setMinimumSize(150, 24);
    m_comboBoxCamera->setMaximumWidth(150);
    build(QStringLiteral("label_6"), tr("镜头名："), m_comboBoxCamera, 280, 24);
}

// Empties the camera box as well as the base page, or the previous order's cameras would stay
// ahead of the new ones.
void FormRerenderManual_Max::clearData()
{
    RerenderManualPage::clearData();
    m_comboBoxCamera->clear();
}

void FormRerenderManual_Max::setOrderInfo(int type, const QString &projectnum, const QString &ordernum,
                                          const QString &frames, const QString &cameras, const QString &ordername)
{
    showOrder(type, projectnum, ordernum, ordername);
    setOrderFrameText(frames);
    for (const QString &camera : cameras.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        m_comboBoxCamera->addItem(camera);
        m_comboBoxCamera->adjustSize();
    }
    m_comboBoxCamera->setCurrentIndex(0);
}

void FormRerenderManual_Max::confirmed(const QString &frames)
{
    // The camera is read at this moment, so the request carries the latest selection.
    emit signalRerenderManual(m_type, m_projectNum, m_orderNum, frames, m_comboBoxCamera->currentText());
}

void FormRerenderManual_Max::cancelled()
{
    emit signalCancel();
}
