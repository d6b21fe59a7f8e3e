#pragma once
// How the factory makes a controller and hands it what it takes. Each controller's .cpp ends with
// KORVANE_CONTROLLER(Class), which writes its maker: the factory needs no controller's header, and
// a controller takes the tables, the user's name, id and type when it has the setter for them.

#include "ControllerWiring.h"

#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <utility>

class QObject;
class TablesProcess;

namespace ctrlwiring {

struct Maker_c
{
    QObject *(*make)();
    void (*setTable)(QObject *ctrl, TablesProcess *tables);
    void (*setUserName)(QObject *ctrl, const QString &name);
    void (*setUserId)(QObject *ctrl, qint64 id);
    void (*setUserType)(QObject *ctrl, int type);
};

// Defined by KORVANE_CONTROLLER in the controller's own .cpp.
template <Role R>
Maker_c makerOf();
#define KORVANE_DECLARE_MAKER(Class) \
    template <>                      \
    Maker_c makerOf<Role::Class>();
KORVANE_CONTROLLERS(KORVANE_DECLARE_MAKER)
#undef KORVANE_DECLARE_MAKER

namespace detail {

template <class T, class = void>
struct TakesTable : std::false_type {};
template <class T>
struct TakesTable<T, std::void_t<decltype(std::declval<T &>().setTable(std::declval<TablesProcess *>()))>> : std::true_type {};
template <class T, class = void>
struct TakesUserName : std::false_type {};
template <class T>
struct TakesUserName<T, std::void_t<decltype(std::declval<T &>().setUserName(std::declval<QString>()))>> : std::true_type {};
template <class T, class = void>
struct TakesUserId : std::false_type {};
template <class T>
struct TakesUserId<T, std::void_t<decltype(std::declval<T &>().setUserId(qint64()))>> : std::true_type {};
template <class T, class = void>
struct TakesUserType : std::false_type {};
template <class T>
struct TakesUserType<T, std::void_t<decltype(std::declval<T &>().setUserType(int()))>> : std::true_type {};

template <class T>
Maker_c makerFor()
{
    Maker_c maker{};
    maker.make = []() -> QObject * { return new T; };
    if constexpr (TakesTable<T>::value)
        maker.setTable = [](QObject *c, TablesProcess *t) { static_cast<T *>(c)->setTable(t); };
    if constexpr (TakesUserName<T>::value)
        maker.setUserName = [](QObject *c, const QString &n) { static_cast<T *>(c)->setUserName(n); };
    if constexpr (TakesUserId<T>::value)
        maker.setUserId = [](QObject *c, qint64 id) { static_cast<T *>(c)->setUserId(id); };
    if constexpr (TakesUserType<T>::value)
        maker.setUserType = [](QObject *c, int type) { static_cast<T *>(c)->setUserType(type); };
    return maker;
}

} // namespace detail

} // namespace ctrlwiring

#define KORVANE_CONTROLLER(Class)                                        \
    template <>                                                          \
    ::ctrlwiring::Maker_c ctrlwiring::makerOf<ctrlwiring::Role::Class>() \
    {                                                                    \
        return ::ctrlwiring::detail::makerFor<::Class>();                \
    }
