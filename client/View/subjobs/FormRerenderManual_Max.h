#pragma once
// Rendering chosen frames of a 3ds Max job again: the order's numbers, name and frames, the camera
// to render and the frames typed, checked against the order's frames before the request leaves.

#include "RerenderManualPage.h"

class StyledComboBox;

class FormRerenderManual_Max : public RerenderManualPage
{
    Q_OBJECT
public:
    explicit FormRerenderManual_Max(QWidget *parent = nullptr);

    void clearData();
    // cameras: split at every ",", empty parts kept, one entry each; the first is current.
    void setOrderInfo(int type, const QString &projectnum, const QString &ordernum, const QString &frames,
                      const QString &cameras, const QString &ordername);
    StyledComboBox *cameraBox() const { return m_comboBoxCamera; }

signals:
    void signalCancel();
    void signalRerenderManual(int type, QString projectnum, QString ordernum, QString frames, QString camera);

protected:
    void confirmed(const QString &frames) override;
    void cancelled() override;

private:
    StyledComboBox *m_comboBoxCamera = nullptr;
};
