#pragma once

#include <QString>

// The window's own texts, as the strings the window shows.
namespace banyan::ui::texts {

inline const QString kTitle =
    QStringLiteral(R"(Моделирование пакетного коммутатора типа "баньян")");
inline const QString kFormScheme = QStringLiteral("Сформировать схему");
inline const QString kPacketCycle = QStringLiteral("Пакетный цикл");
inline const QString kPacketStructure =
    QStringLiteral("Структура пакета\n(3 бита адрес, 8 бит информация)");
inline const QString kInputNumber = QStringLiteral("Номер входа");
inline const QString kInformation = QStringLiteral("информация (байт)");
inline const QString kOutputNumber = QStringLiteral("Номер выхода");
inline const QString kLogTitle = QStringLiteral("Лог работы");

// Accessible names and descriptions, read out by screen readers.

inline const QString kOfPacket = QStringLiteral(", пакет ");  // "<label>, пакет A"
inline const QString kPacket = QStringLiteral("Пакет ");
inline const QString kStepDown = QStringLiteral(": меньше");
inline const QString kStepUp = QStringLiteral(": больше");
inline const QString kDescribeInput =
    QStringLiteral("Вход сети от 0 до 7, на который подаётся пакет ");
inline const QString kDescribeInfo =
    QStringLiteral("Информационный байт пакета, десятичное или шестнадцатеричное число: пакет ");
inline const QString kDescribeOutput = QStringLiteral(
    "Выход сети от 0 до 7, которому адресован пакет; стрелки вверх и вниз меняют номер: пакет ");
inline const QString kDescribeFormScheme =
    QStringLiteral("Строит сеть заново и подаёт пакеты A и B на их входы");
inline const QString kDescribePacketCycle =
    QStringLiteral("Продвигает каждый пакет на одну ступень сети");
inline const QString kDescribeLog =
    QStringLiteral("Каждая передача, блокировка и считывание пакетов");
inline const QString kDescribeScheme =
    QStringLiteral("Схема коммутатора: двенадцать коммутационных элементов в трёх ступенях");

}  // namespace banyan::ui::texts
