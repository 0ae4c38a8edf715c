#pragma once

// The window's own texts.
namespace banyan::ui::texts {

inline constexpr char kTitle[] = R"(Моделирование пакетного коммутатора типа "баньян")";
inline constexpr char kFormScheme[] = "Сформировать схему";
inline constexpr char kPacketCycle[] = "Пакетный цикл";
inline constexpr char kPacketStructure[] = "Структура пакета\n(3 бита адрес, 8 бит информация)";
inline constexpr char kInputNumber[] = "Номер входа";
inline constexpr char kInformation[] = "информация (байт)";
inline constexpr char kOutputNumber[] = "Номер выхода";
inline constexpr char kLogTitle[] = "Лог работы";
inline constexpr char kElementLabelTemplate[] = "КЭ44";  // widest label, for centring
inline constexpr char kInputs[] = "входы";
inline constexpr char kOutputs[] = "выходы";

// Accessible names and descriptions, read out by screen readers.

inline constexpr char kOfPacket[] = ", пакет ";  // "<label>, пакет A"
inline constexpr char kPacket[] = "Пакет ";
inline constexpr char kStepDown[] = ": меньше";
inline constexpr char kStepUp[] = ": больше";
inline constexpr char kDescribeInput[] = "Вход сети от 0 до 7, на который подаётся пакет ";
inline constexpr char kDescribeInfo[] =
    "Информационный байт пакета, десятичное или шестнадцатеричное число: пакет ";
inline constexpr char kDescribeOutput[] =
    "Выход сети от 0 до 7, которому адресован пакет; стрелки вверх и вниз меняют номер: пакет ";
inline constexpr char kDescribeFormScheme[] =
    "Строит сеть заново и подаёт пакеты A и B на их входы";
inline constexpr char kDescribePacketCycle[] = "Продвигает каждый пакет на одну ступень сети";
inline constexpr char kDescribeLog[] = "Каждая передача, блокировка и считывание пакетов";
inline constexpr char kDescribeScheme[] =
    "Схема коммутатора: двенадцать коммутационных элементов в трёх ступенях";

}  // namespace banyan::ui::texts
