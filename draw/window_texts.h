/*
 * Holds the fixed Russian wording of the main window and its screen-reader descriptions as
 * compile-time constants, some of them whole texts and others fragments that gain a packet letter
 * or a label at one end.
 */
#pragma once

#include <string_view>

// The designed window's own texts, with no toolkit: the desktop window and
// the page show the same.
namespace banyan::draw::texts {

// The raw literal lets the quotation marks around the type name stand unescaped.
inline constexpr std::string_view kTitle = R"(Моделирование пакетного коммутатора типа "баньян")";
inline constexpr std::string_view kFormScheme = "Сформировать схему";
inline constexpr std::string_view kPacketCycle = "Пакетный цикл";
// The line break splits the caption in two; the numbers in it repeat the packet's layout and must
// change with it.
inline constexpr std::string_view kPacketStructure = "Структура пакета\n(3 бита адрес, 8 бит информация)";
inline constexpr std::string_view kInputNumber = "Номер входа";
inline constexpr std::string_view kInformation = "информация (байт)";
inline constexpr std::string_view kOutputNumber = "Номер выхода";
inline constexpr std::string_view kLogTitle = "Лог работы";

// Accessible names and descriptions, read out by screen readers.

inline constexpr std::string_view kOfPacket = ", пакет ";  // "<label>, пакет A"
inline constexpr std::string_view kPacket = "Пакет ";
inline constexpr std::string_view kStepDown = ": меньше";
inline constexpr std::string_view kStepUp = ": больше";
// The trailing space is part of the text, because the packet's letter is put right after it.
inline constexpr std::string_view kDescribeInput = "Вход сети от 0 до 7, на который подаётся пакет ";
inline constexpr std::string_view kDescribeInfo = "Информационный байт пакета, десятичное или шестнадцатеричное число: пакет ";
inline constexpr std::string_view kDescribeOutput = "Выход сети от 0 до 7, которому адресован пакет; стрелки вверх и вниз меняют номер: пакет ";
inline constexpr std::string_view kDescribeFormScheme = "Строит сеть заново и подаёт пакеты A и B на их входы";
inline constexpr std::string_view kDescribePacketCycle = "Продвигает каждый пакет на одну ступень сети";
inline constexpr std::string_view kDescribeLog = "Каждая передача, блокировка и считывание пакетов";
// Eight ports make four two-by-two elements in a stage, and 4 x 3 stages gives the twelve named
// here.
inline constexpr std::string_view kDescribeScheme = "Схема коммутатора: двенадцать коммутационных элементов в трёх ступенях";

}  // namespace banyan::draw::texts
