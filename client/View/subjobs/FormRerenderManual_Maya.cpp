/*
 * Fills the Maya re-render page from the reply's JSON text and keeps one record per render layer.
 * The layer box and the record list share their indexes: a change of layer swaps the order's frame
 * text, and confirming looks up the camera and layer name by the same index.
 */
#include "FormRerenderManual_Maya.h"

#include "StyledComboBox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A missing member or one of another type, such as a number, gives an empty string.
QString textOf(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

// Text that doesn't parse, isn't an object or has no MAYA_FRAMES array gives an empty list, which
// the caller treats as an order without layers.
QList<MayaLayerInfo> layersOf(const QString &renderInfo)
{
    QList<MayaLayerInfo> layers;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(renderInfo.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return layers;
    const QJsonValue list = document.object().value(QLatin1String("MAYA_FRAMES"));
    if (!list.isArray())
        return layers;
    for (const QJsonValue &element : list.toArray()) {
        // An element that isn't an object becomes an empty one, so it still adds a layer, with
        // three empty texts.
        const QJsonObject row = element.toObject();
        layers.append({textOf(row, "LAYER"), textOf(row, "CAMERS"), textOf(row, "FRAMES")});
    }
    return layers;
}

} // namespace

FormRerenderManual_Maya::FormRerenderManual_Maya(QWidget *parent)
    : RerenderManualPage(QStringLiteral("FormRerenderManual_Maya"), 428, parent)
{
    setMinimumHeight(260);
    m_comboBoxLayer = new StyledComboBox(this);
    m_comboBoxLayer->setObjectName(QStringLiteral("m_comboBoxLayer"));
    m_comboBoxLayer->setMinimumWidth(150);
    build(QStringLiteral("label_7"), tr("层名："), m_comboBoxLayer, 300, 25);
    connect(m_comboBoxLayer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormRerenderManual_Maya::slotChangeLayer);
}

void FormRerenderManual_Maya::clearData()
{
    RerenderManualPage::clearData();
}

// The cameras argument is ignored because each layer brings its own camera text in renderInfo.
void FormRerenderManual_Maya::setOrderInfo(int type, const QString &projectnum, const QString &ordernum,
                                           const QString &renderInfo, const QString & /*cameras*/,
                                           const QString &ordername)
{
    m_type = type;
    m_projectNum = projectnum;
    m_orderNum = ordernum;
    m_layers = layersOf(renderInfo);
    // Signals are still on here, so clearing a filled box can call slotChangeLayer with -1, which
    // its range check turns into an empty frame text.
    m_comboBoxLayer->clear();
    m_orderFrameText.clear();
    if (m_layers.isEmpty())
        return;
    // Filled without the box's signal, so the first layer is made current once, below.
    m_comboBoxLayer->blockSignals(true);
    for (const MayaLayerInfo &layer : qAsConst(m_layers))
        m_comboBoxLayer->addItem(layer.layer);
    m_comboBoxLayer->setCurrentIndex(0);
    m_comboBoxLayer->blockSignals(false);
    m_comboBoxLayer->adjustSize();
    showOrder(type, projectnum, ordernum, ordername);
    // Set by hand, since the blocked signal did not run slotChangeLayer for the first layer.
    setOrderFrameText(m_layers.first().frames);
}

// With three layers, indexes 0 to 2 select their frames; -1, meaning no selection, empties the
// text.
void FormRerenderManual_Maya::slotChangeLayer(int index)
{
    if (index >= 0 && index < m_layers.size())
        setOrderFrameText(m_layers.at(index).frames);
    else
        setOrderFrameText(QString());
}

void FormRerenderManual_Maya::confirmed(const QString &frames)
{
    const int index = m_comboBoxLayer->currentIndex();
    // An index outside the list yields a default record, so the lookup never reads past the
    // layers.
    const MayaLayerInfo layer = index >= 0 && index < m_layers.size() ? m_layers.at(index) : MayaLayerInfo();
    emit signalRerenderManual(m_type, m_projectNum, m_orderNum, frames, layer.camera, layer.layer);
}

void FormRerenderManual_Maya::cancelled()
{
    emit signalCancel();
}
