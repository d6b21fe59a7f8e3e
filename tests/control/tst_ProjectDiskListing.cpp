// A project disk's listing body read into entries and folders: every body gives the records the
// JSON document and the record's own reader give, whichever way it is read.

#include "LogCapture.h"
#include "ProjectDiskListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// An entry the listing of folder must not show: its name or suffix names another level, or the
// body places it below another folder.
bool foreign(const RecvWebDiskFile_c &file, const QString &folder)
{
    // Both separators count, so neither a name nor a suffix can add a level to the path built from
    // them. The name "..\ESCAPE" and the suffix "max/../../b" are both refused here.
    for (const QString &part : {file.name, file.suffix}) {
        if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')))
            return true;
    }
    // The name is judged alone, whatever the suffix. Name "." with suffix "max" is dropped
    // although the joined "..max" would be an ordinary file name; "..." and "a..b" pass, since
    // only the two exact names match.
    if (file.name == QLatin1String(".") || file.name == QLatin1String(".."))
        return true;
    // A folder's path is built without its suffix, so a nameless folder has nothing to stand on
    // even when a suffix is given. A nameless file needs only a suffix: name "" with "max" stays
    // and becomes folder + "/.max".
    if (file.name.isEmpty() && (file.fileOrDir == 1 || file.suffix.isEmpty()))
        return true;
    // The whole parent is compared, not a prefix. For P1025/input, "P1025/input2/a.max" and
    // "P1025/input/sub/a.max" both have another parent, "P1025/input/d/" has the parent
    // "P1025/input/d", and "a.max" has no slash at all. An empty path passes, as the entry then
    // claims no place. The last part is not held against the name.
    const int slash = file.path.lastIndexOf(QLatin1Char('/'));
    return !file.path.isEmpty() && (slash < 0 || file.path.left(slash) != folder);
}

// The listing as the document and the record reader make it.
projectdisk::Listing_c byDocument(const QByteArray &body, const QString &folder, int farmid)
{
    projectdisk::Listing_c out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Any parse error, or a top level that is not an array, leaves before ok is set and before an
    // entry is added.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        // One entry that is not an object voids the whole listing. A new listing is returned
        // because out may already hold the entries before it, as in [{"fileId":1},3].
        if (!v.isObject())
            return projectdisk::Listing_c();
        RecvWebDiskFile_c file;
        // readJson has to run first, since foreign looks at the fields it fills in. A skipped
        // entry leaves the listing ok and is not counted here, so the dropped count of this
        // listing means nothing to a comparison.
        if (!file.readJson(v.toObject()) || foreign(file, folder))   // names no file, or not this folder's
            continue;
        // The farm that was asked wins over the farmID in the body: an entry saying 9 in a listing
        // read for farm 3 ends up with 3.
        file.farmID = farmid;
        // Only kinds 0 and 1 get a path made from the folder and the name. Another kind keeps the
        // path from the body, which foreign has already held to this folder or found empty.
        if (file.fileOrDir == 0 || file.fileOrDir == 1)
            file.path = folder + QLatin1Char('/') + file.name;
        // The dot comes only with a suffix, so README with an empty suffix stays "P1/README". A
        // folder's suffix never reaches its path.
        if (file.fileOrDir == 0 && !file.suffix.isEmpty())
            file.path += QLatin1Char('.') + file.suffix;
        // A folder is recorded twice, here for the folder list and below among the files. It must
        // come after the path is complete, because the path is copied into the record.
        if (file.fileOrDir == 1)
            out.folders.append(SkyDrivePath_c{file.path, file.fileId, file.type, farmid});
        out.files.append(file);
    }
    // Reached also when the array was empty or each entry was skipped, so ok tells that the body
    // was readable, not that it held anything.
    out.ok = true;
    return out;
}

// Joins all compared fields into one text, so that a single QCOMPARE covers the record and a
// failure prints both records. A field added to RecvWebDiskFile_c is compared only once it has its
// own placeholder and argument here, in matching order.
QString describe(const RecvWebDiskFile_c &f)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15|%16|%17")
        .arg(f.capacity).arg(f.totalSize).arg(f.fileId).arg(f.fileOrDir).arg(f.hash, f.name, f.orderId, f.path)
        .arg(f.size).arg(f.suffix).arg(f.type).arg(f.uId).arg(f.orderType).arg(f.modifyTime, f.createTime)
        .arg(f.farmID).arg(f.restDays);
}

} // namespace

// Holds projectdisk::readListing against byDocument, and both against written-out results. Qt Test
// calls the slot with the _data ending first and then runs its partner once for each row, so the
// two names must stay paired. The tests share no members and can run alone.
class TestProjectDiskListing : public QObject
{
    Q_OBJECT

private slots:
    void sameRecordsEitherWay_data();
    void sameRecordsEitherWay();
    void readsEntriesAndFolders();
    void readsAnOutsizedBodyAndThenASmallOne();
    void bodyPathIsReplacedNotExtended_data();
    void bodyPathIsReplacedNotExtended();
    void entriesForAnotherFolderAreDropped_data();
    void entriesForAnotherFolderAreDropped();
};

// A row carries a body and no expected result; the test asks byDocument for that. Good and broken
// bodies can therefore be added alike, and the row passes when both readers agree, including on
// refusing the body.
void TestProjectDiskListing::sameRecordsEitherWay_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("plain") << QByteArray(R"([{"fileId":7,"fileOrDir":0,"name":"a","suffix":"max","size":12,)"
                                         R"("modifyTime":"2024-03-01 12:00:00.0","type":0,"farmID":3,"capacity":10,"totalSize":20},)"
                                         R"({"fileId":8,"fileOrDir":1,"name":"dir","suffix":"","type":2}])");
    QTest::newRow("every field") << QByteArray(R"([{"capacity":1,"totalSize":2,"fileId":3,"fileOrDir":2,"hash":"h","name":"n",)"
                                               R"("orderId":"o","path":"P1/renders/q","size":4,"suffix":"s","type":5,"uId":6,"orderType":7,)"
                                               R"("modifyTime":"t.5","createTime":"c.5","farmID":8,"restDays":9,"extra":"x"}])");
    QTest::newRow("spaces") << QByteArray(" \r\n\t[ { \"fileId\" : 1 , \"name\" : \"a b\" } , {} ] \n");
    QTest::newRow("empty") << QByteArray("[]");
    QTest::newRow("empty object") << QByteArray("[{}]");
    // In a raw literal the backslashes reach the JSON parser as they stand, so it does the
    // unescaping; rows that need real bytes use ordinary literals. This name decodes to one
    // holding a backslash, so foreign drops the entry and the comparison is that both readers do
    // so.
    QTest::newRow("escaped name") << QByteArray(R"([{"fileId":1,"name":"a\"b\\c\u4e2d","suffix":"max"}])");
    QTest::newRow("utf-8 name") << QByteArray("[{\"fileId\":1,\"name\":\"\xe4\xb8\xad\xe6\x96\x87\",\"suffix\":\"png\"}]");
    // 1e-400 lies below the smallest double, about 4.9e-324, and a number conversion may report
    // that as a range error. Whether it then reads as zero or spoils the body has to match the
    // document.
    QTest::newRow("number that underflows") << QByteArray(R"([{"fileId":1,"size":1e-400}])");
    // The value of an unknown key reaches no record, yet it can still decide whether the body is
    // valid, so it must be judged as strictly as a known one.
    QTest::newRow("number that underflows in an extra") << QByteArray(R"([{"fileId":1,"x":[2.5e-999]}])");
    // A zero mantissa is exactly zero whatever its exponent, so 0.000e-999 must not be taken for
    // an underflow.
    QTest::newRow("zero written long") << QByteArray(R"([{"fileId":0.000e-999,"size":-0.0,"x":0e5}])");
    // 4.9e-324 rounds to the smallest double, while 2e-324 is less than half of it and rounds to
    // zero.
    QTest::newRow("smallest doubles") << QByteArray(R"([{"fileId":1,"size":4.9e-324,"x":2e-324}])");
    // The second entry repeats the fractional fields beside a whole fileId, so they are still
    // compared if the 2.5 of the first makes its record unusable.
    QTest::newRow("fractions") << QByteArray(R"([{"fileId":2.5,"fileOrDir":0.4,"size":-2.5,"type":1e1},)"
                                             R"({"fileId":2,"fileOrDir":0.4,"size":-2.5,"type":1e1}])");
    // 2^53 + 1 has no exact double; going through one turns it into 9007199254740992. As the entry
    // is a folder, the id is compared in both the file and the folder record.
    QTest::newRow("id above 2^53") << QByteArray(R"([{"fileId":9007199254740993,"fileOrDir":1,"name":"d"}])");
    QTest::newRow("int fields clamp") << QByteArray(R"([{"fileId":1,"fileOrDir":999999999999999,"type":-999999999999999,"restDays":2147483648}])");
    QTest::newRow("negative") << QByteArray(R"([{"fileId":-5,"size":-0,"name":"x"},{"fileId":5,"size":-0,"name":"x"}])");
    QTest::newRow("wrong types") << QByteArray(R"([{"fileId":"7","name":12,"suffix":null,"size":true,"type":false,"hash":"h"},)"
                                               R"({"fileId":1,"name":12,"suffix":null,"size":true,"type":false,"hash":"h","uId":"5","farmID":[]}])");
    QTest::newRow("key twice") << QByteArray(R"([{"name":"first","name":"second","fileId":1,"fileId":2}])");
    QTest::newRow("unknown key twice") << QByteArray(R"([{"x":1,"x":"y","name":"n","fileId":1}])");
    QTest::newRow("nested value") << QByteArray(R"([{"name":"n","meta":{"a":[1,2]},"fileId":4}])");
    QTest::newRow("leading zero") << QByteArray(R"([{"fileId":01}])");
    QTest::newRow("trailing text") << QByteArray(R"([{"fileId":1}] x)");
    QTest::newRow("trailing comma") << QByteArray(R"([{"fileId":1},])");
    QTest::newRow("cut short") << QByteArray(R"([{"fileId":1,"name":"a)");
    QTest::newRow("not an object") << QByteArray(R"([{"fileId":1},3])");
    QTest::newRow("an object") << QByteArray(R"({"fileId":1})");
    QTest::newRow("control in text") << QByteArray("[{\"fileId\":1,\"name\":\"a\tb\"}]");
    QTest::newRow("bad word") << QByteArray(R"([{"name":nul}])");
    QTest::newRow("nothing") << QByteArray();
    // The two halves d83c and dfac make one character, U+1F3AC, and must be joined. The suffix has
    // an escaped "p" and reads "png".
    QTest::newRow("surrogate pair") << QByteArray(R"([{"fileId":1,"name":"\ud83c\udfac\u573a\u666f","suffix":"\u0070ng"}])");
    QTest::newRow("lone surrogate") << QByteArray(R"([{"fileId":1,"name":"a\ud800b"}])");
    // The first escape decodes to a slash, so foreign drops this entry. What the row compares is
    // that the escapes are accepted or refused alike.
    QTest::newRow("escapes") << QByteArray(R"([{"fileId":1,"name":"\/\b\f\n\r\t\u0000\u001f","hash":"\"\\"}])");
    QTest::newRow("unknown escape") << QByteArray(R"([{"fileId":1,"name":"a\qb"}])");
    // The keys decode to "name" and "fileId". A reader that matches the raw bytes of a key would
    // take them for unknown extras.
    QTest::newRow("escaped key") << QByteArray(R"([{"na\u006de":"n","\u0066ileId":3}])");
    // Covers the last values that fit in 64 bits, signed and unsigned, and the first that do not.
    // The last two entries repeat the outsized numbers beside a plain fileId, so those fields are
    // compared even if an outsized id costs an entry its record.
    QTest::newRow("64-bit edges") << QByteArray(R"([{"fileId":9223372036854775807,"size":-9223372036854775808,"uId":9223372036854775806},)"
                                                R"({"fileId":9223372036854775808,"size":-9223372036854775809,"uId":18446744073709551615},)"
                                                R"({"fileId":18446744073709551616,"size":123456789012345678901234567890,"capacity":1e19},)"
                                                R"({"fileId":2,"size":-9223372036854775809,"uId":18446744073709551615},)"
                                                R"({"fileId":3,"size":123456789012345678901234567890,"capacity":1e19}])");
    // 2147483647 and -2147483648 are the ends of int, and the next two values are one past them.
    // 4294967296 is 2^32, which plain truncation to 32 bits would turn into 0.
    QTest::newRow("int fields at their edges") << QByteArray(R"([{"fileId":1,"fileOrDir":2147483647,"type":-2147483648,"farmID":2147483648,)"
                                                             R"("restDays":-2147483649,"orderType":4294967296}])");
    // 0.49999999999999994 is the largest double below one half. Rounding by adding 0.5 and cutting
    // off would give 1 instead of 0, because the sum itself rounds up to 1.0.
    QTest::newRow("floats") << QByteArray(R"([{"fileId":1.0,"fileOrDir":0.5,"size":1e2,"type":-0.5,"uId":1.5e300,)"
                                          R"("capacity":-1.5e300,"totalSize":9007199254740993.0,"restDays":-2.5,"farmID":0.49999999999999994}])");
    QTest::newRow("exponents") << QByteArray(R"([{"fileId":1E3,"size":25e-1,"uId":-0,"type":-0.0,"capacity":5.00}])");
    QTest::newRow("number out of range") << QByteArray(R"([{"fileId":1e400}])");
    QTest::newRow("number with bare dot") << QByteArray(R"([{"fileId":1.}])");
    QTest::newRow("nulls") << QByteArray(R"([{"capacity":null,"totalSize":null,"fileId":null,"fileOrDir":null,"hash":null,"name":null,)"
                                         R"("orderId":null,"path":null,"size":null,"suffix":null,"type":null,"uId":null,"orderType":null,)"
                                         R"("modifyTime":null,"createTime":null,"farmID":null,"restDays":null},)"
                                         R"({"capacity":null,"totalSize":null,"fileId":1,"fileOrDir":null,"hash":null,"name":null,)"
                                         R"("orderId":null,"path":null,"size":null,"suffix":null,"type":null,"uId":null,"orderType":null,)"
                                         R"("modifyTime":null,"createTime":null,"farmID":null,"restDays":null}])");
    QTest::newRow("missing fields") << QByteArray(R"([{"name":"only"},{"fileId":1,"name":"only"},{"fileId":2,"fileOrDir":1},)"
                                                  R"({"fileId":3,"fileOrDir":0,"suffix":"max"},{"fileId":4,"size":3}])");
    QTest::newRow("last of a key decides") << QByteArray(R"([{"name":"first","name":12,"fileId":5,"fileId":"6","suffix":"a","suffix":"b"}])");
    QTest::newRow("nested extras") << QByteArray(R"([{"name":"n","tags":[{"a":[[],{}]},"x",true,false,null,-1.5],"fileId":4,)"
                                                 R"("name2":{"deep":{"deeper":[1,[2,[3]]]}}},{"fileId":5,"more":[]}])");
    QTest::newRow("nested extra with a bad word") << QByteArray(R"([{"name":"n","tags":[1,tru],"fileId":4}])");
    QTest::newRow("nested extra unbalanced") << QByteArray(R"([{"name":"n","tags":[1,2},"fileId":4}])");
    QTest::newRow("known key with a nested value") << QByteArray(R"([{"name":["a"],"fileId":{"v":1},"suffix":[tru]}])");
    // 80 levels are more than the fast reader follows, so this body goes to the document and must
    // still give its one entry.
    QTest::newRow("deep extras") << QByteArray("[{\"x\":" + QByteArray(80, '[') + QByteArray(80, ']') + ",\"name\":\"n\",\"fileId\":1}]");
    // 1100 levels are past the 1024 that Qt's JSON parser accepts, so here the expected listing is
    // not ok.
    QTest::newRow("too deep") << QByteArray("[{\"x\":" + QByteArray(1100, '[') + QByteArray(1100, ']') + "}]");
    QTest::newRow("cut in a key") << QByteArray(R"([{"fileId":1},{"fil)");
    QTest::newRow("cut after a value") << QByteArray(R"([{"fileId":1},{"fileId":2)");
    QTest::newRow("cut before the end") << QByteArray(R"([{"fileId":1},{"fileId":2}")");
    QTest::newRow("cut in a number") << QByteArray(R"([{"fileId":12)");
    QTest::newRow("missing bracket") << QByteArray(R"([{"fileId":1})");
    QTest::newRow("second array") << QByteArray(R"([{"fileId":1}][{"fileId":2}])");
    QTest::newRow("extra bracket") << QByteArray(R"([{"fileId":1}]])");
    QTest::newRow("array of arrays") << QByteArray(R"([[{"fileId":1}]])");
    QTest::newRow("a string") << QByteArray(R"("[]")");
    QTest::newRow("a number") << QByteArray("42");
    QTest::newRow("null body") << QByteArray("null");
    QTest::newRow("object with an array") << QByteArray(R"({"rows":[{"fileId":1}]})");
    QTest::newRow("only spaces") << QByteArray(" \n\t\r ");
    QTest::newRow("empty with spaces") << QByteArray(" [ \n ] ");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[{\"fileId\":1}]");
    QTest::newRow("bad utf-8") << QByteArray("[{\"name\":\"a\xff\xfe\"}]");
    QTest::newRow("bad utf-8 in an extra") << QByteArray("[{\"note\":[\"\xc3\x28\"],\"name\":\"n\",\"fileId\":1}]");
    QTest::newRow("lone surrogate in an extra") << QByteArray(R"([{"note":{"k":"\udc00"},"name":"n","fileId":1}])");
    QTest::newRow("control in an extra") << QByteArray("[{\"note\":\"a\nb\",\"name\":\"n\",\"fileId\":1}]");
    QTest::newRow("utf-8 surrogate") << QByteArray("[{\"name\":\"\xed\xa0\x80\"}]");
    // The length is given because the constructor would otherwise stop at the NUL and leave the
    // plain valid body: 14 bytes of text and the NUL make 15.
    QTest::newRow("nul byte after") << QByteArray("[{\"fileId\":1}]\0", 15);
    QTest::newRow("single quotes") << QByteArray("[{'fileId':1}]");
    QTest::newRow("comment") << QByteArray("[{\"fileId\":1} /* x */]");
    QTest::newRow("bare key") << QByteArray("[{fileId:1}]");
    // Where a window may be cut: only at a comma between the array's own entries.
    QTest::newRow("leading comma") << QByteArray(R"([,{"fileId":1}])");
    QTest::newRow("two commas") << QByteArray(R"([{"fileId":1},,{"fileId":2}])");
    QTest::newRow("spaced commas") << QByteArray(R"([{"fileId":1} , , {"fileId":2}])");
    QTest::newRow("missing comma") << QByteArray(R"([{"fileId":1} {"fileId":2}])");
    QTest::newRow("only a comma") << QByteArray("[,]");
    QTest::newRow("comma after the array") << QByteArray(R"([{"fileId":1}],)");
    // The brackets, commas and quotes sit inside strings, where they must neither end an entry nor
    // change the nesting depth. The hash of the second entry ends in an escaped backslash, so the
    // quote after it does close the string. The third name decodes to one with a backslash and is
    // dropped.
    QTest::newRow("cuts in strings") << QByteArray(R"([{"name":"a},{\"b\":[1,2]","fileId":1},{"name":"]","hash":"\\","fileId":2},)"
                                                   R"({"name":"\\\"},{","fileId":3}])");
    QTest::newRow("commas in nested extras") << QByteArray(R"([{"x":[1,2,{"y":[3,4]}],"fileId":1},{"x":{"a":1,"b":2},"fileId":2}])");
    QTest::newRow("unbalanced brace") << QByteArray(R"([{"fileId":1}},{"fileId":2}])");
    QTest::newRow("unbalanced bracket") << QByteArray(R"([{"fileId":1},[{"fileId":2}])");
    // The body ends on the backslash itself; a scan that skips the character after an escape must
    // not step past the end.
    QTest::newRow("cut after an escape") << QByteArray("[{\"name\":\"a\\");
    // With small windows the first two entries are already read when the bad one turns up. They
    // have to be given up again, as byDocument returns an empty listing in that case. The next two
    // rows ask the same for a bad word and bad bytes.
    QTest::newRow("not an object later") << QByteArray(R"([{"fileId":1},{"fileId":2},"x",{"fileId":3}])");
    QTest::newRow("bad word later") << QByteArray(R"([{"fileId":1},{"fileId":2},{"fileId":tru}])");
    QTest::newRow("bad utf-8 later") << QByteArray("[{\"fileId\":1},{\"fileId\":2,\"name\":\"\xff\"}]");
    QTest::newRow("spaces between entries") << QByteArray("[\n  {\"fileId\":1}\n  ,\n  {\"fileId\":2}\n]\n");

    // A listing as the farm writes it, folders and files of a few kinds.
    QJsonArray rows;
    // The ids start at 2^62, where doubles lie 1024 apart, so 300 neighbouring ids would fall
    // together if read through a double. The steps of 7 and 5 mix folders, files with a suffix and
    // files without one: 0 is a folder, 1 has a suffix, 5 has none. An odd index gives a
    // fractional totalSize.
    for (int i = 0; i < 300; ++i) {
        rows.append(QJsonObject{{QStringLiteral("fileId"), Q_INT64_C(4611686018427387904) + i},
                                {QStringLiteral("fileOrDir"), i % 7 == 0 ? 1 : 0},
                                {QStringLiteral("name"), QStringLiteral("场景 \"%1\"").arg(i)},
                                {QStringLiteral("suffix"), i % 5 == 0 ? QString() : QStringLiteral("max")},
                                {QStringLiteral("size"), qint64(i) * 1048573},
                                {QStringLiteral("modifyTime"), QStringLiteral("2024-03-01 12:00:%1.5").arg(i % 60)},
                                {QStringLiteral("type"), i % 3},
                                {QStringLiteral("farmID"), 2},
                                {QStringLiteral("capacity"), Q_INT64_C(10737418240)},
                                {QStringLiteral("totalSize"), 0.5 * i}});
    }
    QTest::newRow("farm listing") << QJsonDocument(rows).toJson(QJsonDocument::Compact);
    QTest::newRow("farm listing, indented") << QJsonDocument(rows).toJson(QJsonDocument::Indented);
}

void TestProjectDiskListing::sameRecordsEitherWay()
{
    QFETCH(QByteArray, body);
    // The "every field" row places its entry below this folder; with another value here that entry
    // would be dropped and its fields no longer compared.
    const QString folder = QStringLiteral("P1/renders");
    const projectdisk::Listing_c expected = byDocument(body, folder, 4);
    // Whole, and cut into windows of every entry, of a few entries and of a few hundred.
    for (size_t window : {projectdisk::kListingWindowBytes, size_t(0), size_t(1), size_t(40), size_t(4096)}) {
        const projectdisk::Listing_c got = projectdisk::readListing(body, folder, 4, window);
        // The loop runs inside one data row, so the row's name alone would not tell which window
        // failed.
        const QByteArray where = "window " + QByteArray::number(qulonglong(window));
        QVERIFY2(got.ok == expected.ok, where.constData());
        // The sizes must agree before the loop, which indexes both lists by the length of one. A
        // failed check returns from the test, so at() is not reached with a bad index.
        QVERIFY2(got.files.size() == expected.files.size(), where.constData());
        for (int i = 0; i < got.files.size(); ++i)
            QCOMPARE(describe(got.files.at(i)), describe(expected.files.at(i)));
        QCOMPARE(got.folders.size(), expected.folders.size());
        for (int i = 0; i < got.folders.size(); ++i) {
            QCOMPARE(got.folders.at(i).path, expected.folders.at(i).path);
            QCOMPARE(got.folders.at(i).id, expected.folders.at(i).id);
            QCOMPARE(got.folders.at(i).type, expected.folders.at(i).type);
            QCOMPARE(got.folders.at(i).farmId, expected.folders.at(i).farmId);
        }
    }
}

// The results are written out here instead of being taken from byDocument, so a mistake that both
// readers share would still show.
void TestProjectDiskListing::readsEntriesAndFolders()
{
    const QByteArray body(R"([{"fileId":7,"fileOrDir":0,"name":"scene","suffix":"max","size":4099,)"
                          R"("modifyTime":"2024-03-01 12:00:00.0","farmID":9},)"
                          R"({"fileId":8,"fileOrDir":1,"name":"maps","type":2},)"
                          R"({"fileId":9,"fileOrDir":0,"name":"README","suffix":""}])");
    const projectdisk::Listing_c got = projectdisk::readListing(body, QStringLiteral("P1"), 3);
    QVERIFY(got.ok);
    QCOMPARE(got.files.size(), 3);
    QCOMPARE(got.files.at(0).path, QStringLiteral("P1/scene.max"));
    QCOMPARE(got.files.at(0).size, qint64(4099));
    // The fraction after the seconds is cut: "12:00:00.0" in the body becomes "12:00:00".
    QCOMPARE(got.files.at(0).modifyTime, QStringLiteral("2024-03-01 12:00:00"));
    QCOMPARE(got.files.at(0).farmID, 3);
    QCOMPARE(got.files.at(1).path, QStringLiteral("P1/maps"));
    QCOMPARE(got.files.at(2).path, QStringLiteral("P1/README"));
    QCOMPARE(got.folders.size(), 1);
    QCOMPARE(got.folders.at(0).path, QStringLiteral("P1/maps"));
    QCOMPARE(got.folders.at(0).id, qint64(8));
    QCOMPARE(got.folders.at(0).type, 2);
    QCOMPARE(got.folders.at(0).farmId, 3);
}

void TestProjectDiskListing::readsAnOutsizedBodyAndThenASmallOne()
{
    // Past what the reader keeps its buffers for between listings.
    const QByteArray entry(R"({"fileId":12,"fileOrDir":0,"name":"frame","suffix":"exr","size":4099,"note":")" + QByteArray(2000, 'x')
                           + R"("},)");
    // An entry is 77 bytes, 2000 of filler and 3 to close, 2080 in all. 17 MiB is 17825792 bytes,
    // which holds 8570 whole entries, and the added one makes 8571, so the body always comes out
    // longer than 17 MiB.
    const int count = (17 << 20) / entry.size() + 1;
    QByteArray big = "[" + entry.repeated(count);
    // Each repeated entry ends in a comma; turning the last one into the closing bracket makes the
    // array valid.
    big.back() = ']';
    const projectdisk::Listing_c got = projectdisk::readListing(big, QStringLiteral("P1/out"), 2);
    QVERIFY(got.ok);
    QCOMPARE(got.files.size(), count);
    QCOMPARE(got.files.last().path, QStringLiteral("P1/out/frame.exr"));
    QCOMPARE(got.files.last().size, qint64(4099));

    // Read straight after the big body, so entries or buffer contents left over from it would show
    // in these counts.
    const projectdisk::Listing_c small = projectdisk::readListing(R"([{"fileId":3,"fileOrDir":1,"name":"maps"}])", QStringLiteral("P1"), 2);
    QVERIFY(small.ok);
    QCOMPARE(small.files.size(), 1);
    QCOMPARE(small.folders.size(), 1);
    QCOMPARE(small.folders.at(0).path, QStringLiteral("P1/maps"));
}

void TestProjectDiskListing::bodyPathIsReplacedNotExtended_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("folders");
    // The farm names each entry's own path too; the folder that was asked for decides.
    QTest::newRow("folder") << QByteArray(R"([{"fileId":8,"fileOrDir":1,"name":"maps","path":"P1025/maps"}])")
                            << QStringLiteral("P1025/maps") << 1;
    // If the name were added to the body's path, this would read "P1025/plain.png/plain.png".
    QTest::newRow("file") << QByteArray(R"([{"fileId":9,"fileOrDir":0,"name":"plain","suffix":"png","path":"P1025/plain.png"}])")
                          << QStringLiteral("P1025/plain.png") << 0;
    // The parent matches, so the entry stays although its path ends in "x"; the name and suffix
    // then give the final path.
    QTest::newRow("file named by another suffix") << QByteArray(R"([{"fileId":9,"fileOrDir":0,"name":"a","suffix":"max","path":"P1025/x"}])")
                                                  << QStringLiteral("P1025/a.max") << 0;
}

void TestProjectDiskListing::bodyPathIsReplacedNotExtended()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, path);
    QFETCH(int, folders);
    // byDocument is held to the same written-out path, since the other tests rely on it as their
    // measure.
    for (const projectdisk::Listing_c &got : {projectdisk::readListing(body, QStringLiteral("P1025"), 1),
                                             byDocument(body, QStringLiteral("P1025"), 1)}) {
        QVERIFY(got.ok);
        QCOMPARE(got.files.size(), 1);
        QCOMPARE(got.files.at(0).path, path);
        QCOMPARE(got.folders.size(), folders);
        // The count doubles as a flag: only the row expecting one folder may look at index 0.
        if (folders)
            QCOMPARE(got.folders.at(0).path, path);
    }
}

void TestProjectDiskListing::entriesForAnotherFolderAreDropped_data()
{
    // The column holds one bare object; the test puts it into arrays beside other entries. It must
    // contain the text "fileId" exactly once, because the test counts entries by it.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("kept");
    // Listed for the folder P1025/input.
    QTest::newRow("below another folder") << QByteArray(R"({"fileId":9,"name":"FOR-OTHER-FOLDER","suffix":"max","path":"P1025/maps/FOR-OTHER-FOLDER.max"})") << false;
    QTest::newRow("climbing path") << QByteArray(R"({"fileId":9,"name":"ESCAPE","suffix":"max","path":"../../ESCAPE.max"})") << false;
    QTest::newRow("path at the top") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max","path":"a.max"})") << false;
    QTest::newRow("path one level down") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max","path":"P1025/input/sub/a.max"})") << false;
    QTest::newRow("path in a folder of a longer name") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max","path":"P1025/input2/a.max"})") << false;
    QTest::newRow("path with a trailing slash") << QByteArray(R"({"fileId":9,"fileOrDir":1,"name":"d","path":"P1025/input/d/"})") << false;
    QTest::newRow("name with a slash") << QByteArray(R"({"fileId":9,"name":"../../ESCAPE","suffix":"max"})") << false;
    QTest::newRow("name with a backslash") << QByteArray(R"({"fileId":9,"name":"..\\ESCAPE","suffix":"max"})") << false;
    QTest::newRow("suffix with a slash") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max/../../b"})") << false;
    QTest::newRow("folder named ..") << QByteArray(R"({"fileId":9,"fileOrDir":1,"name":".."})") << false;
    QTest::newRow("folder named .") << QByteArray(R"({"fileId":9,"fileOrDir":1,"name":"."})") << false;
    QTest::newRow("file named .. with no suffix") << QByteArray(R"({"fileId":9,"fileOrDir":0,"name":".."})") << false;
    QTest::newRow("folder without a name") << QByteArray(R"({"fileId":9,"fileOrDir":1,"suffix":"x"})") << false;
    QTest::newRow("file without a name or suffix") << QByteArray(R"({"fileId":9,"fileOrDir":0,"name":""})") << false;
    QTest::newRow("file named by its suffix alone") << QByteArray(R"({"fileId":9,"fileOrDir":0,"name":"","suffix":"max"})") << true;
    QTest::newRow("in the folder") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max","path":"P1025/input/a.max"})") << true;
    QTest::newRow("no path") << QByteArray(R"({"fileId":9,"name":"a","suffix":"max"})") << true;
    QTest::newRow("three dots") << QByteArray(R"({"fileId":9,"fileOrDir":1,"name":"..."})") << true;
    QTest::newRow("dots inside") << QByteArray(R"({"fileId":9,"name":"a..b","suffix":"max"})") << true;
    QTest::newRow("a file named ..max") << QByteArray(R"({"fileId":9,"name":".","suffix":"max"})") << false;
}

// The entries that answer for another folder go, and the log names them; those beside them stay,
// whichever way the body is read (an extra nested deeper than the fast reader goes leaves the body
// to the document).
void TestProjectDiskListing::entriesForAnotherFolderAreDropped()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, kept);
    const QString folder = QStringLiteral("P1025/input");
    const QByteArray good = R"({"fileId":1,"fileOrDir":0,"name":"scene","suffix":"max","path":"P1025/input/scene.max"})";
    // This entry has neither a path nor a fileOrDir, so the path checks below also require that
    // such an entry gets a path in the folder.
    const QByteArray deep = R"({"fileId":2,"name":"deep","x":)" + QByteArray(80, '[') + QByteArray(80, ']') + "}";
    // The entry under test comes last in the first body and first in the second, so a drop must
    // not disturb what precedes or follows it.
    const QByteArray bodies[] = {"[" + good + "," + entry + "]", "[" + entry + "," + deep + "," + good + "]"};
    for (const QByteArray &body : bodies) {
        for (size_t window : {projectdisk::kListingWindowBytes, size_t(0)}) {
            // Made anew before each read, so that a message from one window size or body cannot
            // answer for the next.
            const LogCapture log(LogCapture::PassOn::None);
            const projectdisk::Listing_c got = projectdisk::readListing(body, folder, 4, window);
            QVERIFY(got.ok);
            QCOMPARE(got.dropped, kept ? 0 : 1);
            // Each entry names "fileId" once, so the count is the number of entries: 2 in the
            // first body and 3 in the second, leaving 1 and 2 files when the entry is dropped.
            QCOMPARE(got.files.size(), body.count("fileId") - got.dropped);
            for (const RecvWebDiskFile_c &file : got.files) {
                QVERIFY2(file.path.startsWith(folder + QLatin1Char('/')), qPrintable(file.path));
                // Together with the check above, this makes each path a direct child of the
                // folder; the + 1 steps over the separating slash.
                QVERIFY2(!file.path.mid(folder.size() + 1).contains(QLatin1Char('/')), qPrintable(file.path));
            }
            for (const SkyDrivePath_c &f : got.folders)
                QVERIFY(f.path.startsWith(folder + QLatin1Char('/')));
            // Works both ways: a drop must be logged with the folder's name, and a listing that
            // lost nothing must not mention the folder.
            QCOMPARE(log.anyContains(folder), !kept);
            QCOMPARE(byDocument(body, folder, 4).files.size(), got.files.size());
        }
    }
}

QTEST_GUILESS_MAIN(TestProjectDiskListing)
#include "tst_ProjectDiskListing.moc"
