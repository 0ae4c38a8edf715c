#pragma once

#include <string_view>

// The designed window's own texts, with no toolkit: the desktop window and
// the page show the same.
namespace banyan::draw::texts {

// Every text as X(name, text), so that one list declares them and the page
// receives them all.
// A table, one text a line, however long.
// clang-format off
#define BANYAN_WINDOW_TEXTS(X) \
  X(kTitle, R"(Моделирование пакетного коммутатора типа "баньян")") \
  X(kFormScheme, "Сформировать схему") \
  X(kPacketCycle, "Пакетный цикл") \
  X(kPacketStructure, "Структура пакета\n(3 бита адрес, 8 бит информация)") \
  X(kInputNumber, "Номер входа") \
  X(kInformation, "информация (байт)") \
  X(kOutputNumber, "Номер выхода") \
  X(kLogTitle, "Лог работы") \
  X(kOfPacket, ", пакет ") \
  X(kPacket, "Пакет ") \
  X(kStepDown, ": меньше") \
  X(kStepUp, ": больше") \
  X(kShowInputs, ": список входов") \
  X(kDescribeInput, "Вход сети от 0 до 7, на который подаётся пакет ") \
  X(kDescribeInfo, "Информационный байт пакета, десятичное или шестнадцатеричное число: пакет ") \
  X(kDescribeOutput, \
    "Выход сети от 0 до 7, которому адресован пакет; стрелки вверх и вниз меняют номер: пакет ") \
  X(kDescribeFormScheme, "Строит сеть заново и подаёт пакеты A и B на их входы") \
  X(kDescribePacketCycle, "Продвигает каждый пакет на одну ступень сети") \
  X(kDescribeLog, "Каждая передача, блокировка и считывание пакетов") \
  X(kDescribeScheme, "Схема коммутатора: двенадцать коммутационных элементов в трёх ступенях")
// clang-format on

#define BANYAN_DECLARE_TEXT(name, text) inline constexpr std::string_view name = text;
BANYAN_WINDOW_TEXTS(BANYAN_DECLARE_TEXT)
#undef BANYAN_DECLARE_TEXT

}  // namespace banyan::draw::texts
