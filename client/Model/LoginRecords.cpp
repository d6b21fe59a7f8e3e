/*
 * Fills the login reply and its farms from JSON through the RecordJson readers; the reply hands
 * each element of its farm array to the farm's own reader. Registration lets both records travel
 * through queued signals.
 */
#include "LoginRecords.h"

#include "RecordJson.h"

using namespace RecordJson;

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
        // appendEach() adds to what the list holds, so without this clear two replies of three
        // farms would leave six. An empty array passes the test too and leaves no farms.
        rows.clear();
        appendEach(obj, k("rows"), rows);
    }
}

void registerLoginRecordMetaTypes()
{
    registerWithList<FarmLogin_c>("FarmLogin_c");
    qRegisterMetaType<RecvLogin_c>("RecvLogin_c");
}
