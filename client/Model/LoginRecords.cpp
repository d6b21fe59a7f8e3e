#include "LoginRecords.h"

#include "RecordJson.h"

using namespace RecordJson;

namespace {
inline QLatin1String k(const char *key) { return QLatin1String(key); }
}

void FarmLogin_c::readJson(QJsonObject obj)
{
    readString(obj, k("IP_U"), IP_U);
    readString(obj, k("IP_D"), IP_D);
    readString(obj, k("IP_W"), IP_W);
    readNumberTextAsInt(obj, k("PORT_U"), PORT_U);
    readNumberTextAsInt(obj, k("PORT_D"), PORT_D);
    readNumberTextAsInt(obj, k("PORT_W"), PORT_W);
    readWhole(obj, k("farmID"), farmID);
    readNonZero(obj, k("isOfflineAble"), isOfflineAble);
    readNonZero(obj, k("isUsable"), isUsable);
}

void RecvLogin_c::readJson(QJsonObject obj)
{
    readString(obj, k("nickname"), nickname);
    readWhole(obj, k("user_type"), user_type);
    readString(obj, k("qq"), qq);
    readWhole(obj, k("user_id"), user_id);
    readWhole(obj, k("sessionId"), sessionId);
    readString(obj, k("uuid"), uuid);
    readWhole(obj, k("logID"), logID);
    // A reply with "rows" replaces the farm list; one without keeps it.
    if (obj.value(k("rows")).isArray()) {
        rows.clear();
        forEachObject(obj, k("rows"), [this](const QJsonObject &element) {
            FarmLogin_c farm;
            farm.readJson(element);
            rows.append(farm);
        });
    }
}

void registerLoginRecordMetaTypes()
{
    qRegisterMetaType<FarmLogin_c>("FarmLogin_c");
    qRegisterMetaType<QList<FarmLogin_c>>("QList<FarmLogin_c>");
    qRegisterMetaType<RecvLogin_c>("RecvLogin_c");
}
