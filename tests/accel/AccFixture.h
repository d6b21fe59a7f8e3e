/*
 * Wires fakes into the accelerator code's global ports, then undoes it. setUp builds the fakes,
 * installs them and prepares CMeta; the test seeds registry values, runs the code, and reads what
 * the driver recorded through callCodes and callInput; tearDown shuts the engine down and detaches
 * the fakes. The ports are shared by the whole process, so two fixtures cannot be set up at the
 * same time. QVERIFY_RAISES checks both the code and the function name carried by a CQzvException.
 */
#pragma once
// What every accelerator core test sets up: a private registry and data home, the in-process
// fake driver as the device, a clock that moves only when told, and the settings paths.

#include "AccClock.h"
#include "AccFakeDriver.h"
#include "AccNetConfig.h"
#include "CEngine.h"
#include "CMeta.h"
#include "Registry.h"
#include "TempEnv.h"

#include <QDir>

#include <memory>

struct AccFixture
{
    // The fixture owns all four objects; the ports get only raw pointers, so these must live until
    // tearDown has detached them.
    std::unique_ptr<TempEnv> env;
    std::unique_ptr<platform::acc::FakeDriver> driver;
    std::unique_ptr<platform::acc::ManualClock> clock;
    std::unique_ptr<platform::acc::NetConfigFake> net;

    void setUp()
    {
        // Comes first because the config directory and the program path below are both built from
        // its root.
        env = std::make_unique<TempEnv>();
        qputenv("XDG_CONFIG_HOME", (env->root() + QStringLiteral("/config")).toLocal8Bit());
        driver = std::make_unique<platform::acc::FakeDriver>();
        clock = std::make_unique<platform::acc::ManualClock>();
        net = std::make_unique<platform::acc::NetConfigFake>();
        platform::acc::setDevicePort(driver.get());
        platform::acc::setClock(clock.get());
        platform::acc::setNetConfig(net.get());
        CMeta::SetProgramPathForTests(env->root() + QStringLiteral("/app/Velocast"));
        CMeta::ReadOSVersion();
        CMeta::InitConfigPaths();
    }

    void tearDown()
    {
        // The engine is shut down while the fakes are still installed, so anything it does on the
        // way out meets live objects.
        CEngine::Uninit();
        CEngine::ResetIntfCacheForTests();
        // The ports let go of the fakes before the resets below delete them; in the other order
        // they would hold addresses of deleted objects.
        platform::acc::setDevicePort(nullptr);
        platform::acc::setClock(nullptr);
        platform::acc::setNetConfig(nullptr);
        driver.reset();
        clock.reset();
        net.reset();
        env.reset();
    }

    static void setHklmDword(const char *key, const char *name, quint32 value)
    {
        platform::RegistryStore().setValue(platform::RegHive::LocalMachine, key, name,
                                           platform::RegValue::fromDword(value));
    }
    static void setHkcuDword(const char *key, const char *name, quint32 value)
    {
        platform::RegistryStore().setValue(platform::RegHive::CurrentUser, key, name,
                                           platform::RegValue::fromDword(value));
    }

    // Copies the input bytes of recorded call i, counted from 0, so the result stays valid after
    // the driver is gone. i must be below the number of calls recorded.
    QByteArray callInput(std::size_t i) const
    {
        const auto &in = driver->calls().at(i).input;
        return QByteArray(reinterpret_cast<const char *>(in.data()), int(in.size()));
    }
    // Keeps the order of the calls, so a test can compare a whole sequence at once, and position n
    // here matches callInput(n).
    QList<quint32> callCodes() const
    {
        QList<quint32> codes;
        for (const auto &c : driver->calls())
            codes << c.code;
        return codes;
    }
};

// Compares the codes as hexadecimal text, so a mismatch prints as, say, 800700ea. QCOMPARE and
// QVERIFY2 return from the enclosing function on failure, so use this only in functions returning
// void. Other exception types are not caught here.
#define QVERIFY_RAISES(expr, hr, function)                                                                   \
    do {                                                                                                     \
        bool raised_ = false;                                                                                \
        try {                                                                                                \
            expr;                                                                                            \
        } catch (const CQzvException &e_) {                                                                 \
            raised_ = true;                                                                                  \
            QCOMPARE(QString::number(quint32(e_.Code()), 16), QString::number(quint32(hr), 16));             \
            QCOMPARE(QByteArray(e_.Function()), QByteArray(function));                                      \
        }                                                                                                    \
        QVERIFY2(raised_, "nothing raised");                                                                 \
    } while (0)
