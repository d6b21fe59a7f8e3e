#pragma once
// Rendering chosen frames of one render layer of a Maya job again: the layers come from the
// re-render query's reply, each with its camera and frames; the typed frames are checked against
// the chosen layer's frames and sent with its camera and name.

#include "RerenderManualPage.h"

#include <QList>

class StyledComboBox;

struct MayaLayerInfo
{
    QString layer;
    QString camera;
    QString frames;
};

class FormRerenderManual_Maya : public RerenderManualPage
{
    Q_OBJECT
public:
    explicit FormRerenderManual_Maya(QWidget *parent = nullptr);

    void clearData();
    // renderInfo: the whole reply text; its "MAYA_FRAMES" array gives the layers. cameras is not
    // used: every layer carries its own.
    void setOrderInfo(int type, const QString &projectnum, const QString &ordernum, const QString &renderInfo,
                      const QString &cameras, const QString &ordername);
    QList<MayaLayerInfo> layers() const { return m_layers; }
    StyledComboBox *layerBox() const { return m_comboBoxLayer; }

signals:
    void signalCancel();
    void signalRerenderManual(int type, QString projectnum, QString ordernum, QString frames, QString camera,
                              QString layer);

public slots:
    void slotChangeLayer(int index);

protected:
    void confirmed(const QString &frames) override;
    void cancelled() override;

private:
    StyledComboBox *m_comboBoxLayer = nullptr;
    QList<MayaLayerInfo> m_layers;
};
