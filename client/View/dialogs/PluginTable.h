#pragma once
// The host installations that the plug-in page lists: one entry per installation that carries the
// plug-in, with its state. Ids come from one counter for the whole process, so an entry of a later
// refresh never takes the id of an earlier one.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

struct PluginItem_c
{
    QString name;       // display name of the installation ("3ds Max 2014 Design版", "Maya2016")
    QString state;      // "right" (plug-in current) or "wrong" (plug-in faulty)
    QString stateText;  // "已安装" or "插件异常"
    int hostType = 0;   // 1 3ds Max, 2 Maya
    int id = 0;         // given by addPlugin
};

class PluginTable : public QObject
{
    Q_OBJECT
public:
    explicit PluginTable(QObject *parent = nullptr);
    ~PluginTable() override;

    // The list itself; the page reads it on its own thread.
    QList<PluginItem_c> *getPluginList() { return m_list; }
    // Stores a copy under a new id and returns the id.
    int addPlugin(PluginItem_c item);
    // True when an entry with that id was found and changed.
    bool updateState(int id, const QString &state, const QString &stateText);

private:
    QMutex m_mutex;
    QList<PluginItem_c> *m_list;
};
