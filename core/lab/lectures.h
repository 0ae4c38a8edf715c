/*
 * Tabulates demonstrations as pairs of a menu title and a scenario string, all fixed at compile
 * time. A scenario is a run of key=value fields joined by "&", beginning with view=lab, and
 * carries the whole setup, so an entry does not depend on the one opened before it. Entries that
 * place a permutation or open a board set load=0, so random arrivals do not mix with the chosen
 * packets. The rest set a load of 0.5 or more and are about throughput, delay or blocking under
 * traffic.
 */
#pragma once

#include <string_view>

namespace banyan::lab {

// The ready scenarios of a lecture on switch fabrics, in the order it gives
// them: each a title for the menu and a scenario text the lab opens.
struct Lecture {
  // A title that opens with "…" finishes the sentence of the entry above it, so such pairs must
  // stay adjacent and in order.
  std::string_view Title;
  // The port count comes from the radix and the stages: stages=6 gives 2^6 = 64 ports, and radix=4
  // with stages=3 gives 4^3 = 64 too. For a Clos network the number of outer switches follows from
  // the ports: stages=3 with clos_n=2 gives 8 / 2 = 4, the last number in C(3, 2, 4). Here "&"
  // separates fields and is not a mnemonic mark. Both views point at string literals, so nothing
  // has to own or free them.
  std::string_view Scenario;
};

// clang-format off
inline constexpr Lecture kLectures[] = {
    {"Тождественная перестановка блокирует баньян",
     "view=lab&stages=3&load=0&permutation=0,1,2,3,4,5,6,7"},
    {"…и проходит омега-сеть без конфликтов",
     "view=lab&stages=3&wiring=omega&load=0&permutation=0,1,2,3,4,5,6,7"},
    {"Формула Пателя: 8×8 без буфера, полная нагрузка",
     "view=lab&stages=3&buffer=none&load=1"},
    {"Формула Пателя: 64×64 без буфера, полная нагрузка",
     "view=lab&stages=6&buffer=none&load=1"},
    {"Элементы 4×4: 64×64 в три ступени без буфера",
     "view=lab&radix=4&stages=3&buffer=none&load=1"},
    {"Горячая точка насыщает дерево к своему выходу",
     "view=lab&stages=4&buffer=4&load=0.5&traffic=hotspot&hot=0.25"},
    {"Блокировка головой очереди: коммутатор 64×64, очереди на входах",
     "view=lab&fabric=crossbar-input&stages=6&buffer=8&load=1"},
    {"Очереди на выходах пропускают всю нагрузку",
     "view=lab&fabric=crossbar-output&stages=4&load=0.9"},
    {"Очереди по выходам на входах и iSLIP: 0,9 без блокировки головой",
     "view=lab&fabric=crossbar-voq&stages=4&buffer=64&load=0.9&scheduler=islip"},
    {"PIM за одну итерацию: 1 − (1 − 1/N)^N при полных очередях",
     "view=lab&fabric=crossbar-voq&stages=5&buffer=8&load=1&scheduler=pim"},
    {"Диагональный трафик: iSLIP не пропускает 0,9",
     "view=lab&fabric=crossbar-voq&stages=4&buffer=64&load=0.9&traffic=diagonal&scheduler=islip"},
    {"…а сопоставление наибольшего веса (MWM) пропускает",
     "view=lab&fabric=crossbar-voq&stages=4&buffer=64&load=0.9&traffic=diagonal&scheduler=mwm"},
    {"Пачки по 16 пакетов: та же нагрузка, задержка много больше",
     "view=lab&fabric=crossbar-voq&stages=4&buffer=64&load=0.6&traffic=bursty&burst=16"},
    {"Бэтчер и баньян пропускают любую перестановку, и тождественную",
     "view=lab&fabric=batcher-banyan&stages=3&load=0&permutation=0,1,2,3,4,5,6,7"},
    {"Сеть Бенеша пропускает тождественную перестановку, которую блокирует баньян",
     "view=lab&fabric=benes&stages=3&load=0&permutation=0,1,2,3,4,5,6,7"},
    {"Алгоритм петель: сеть Бенеша 8×8 настроена для перестановки 3 7 0 1 2 4 5 6",
     "view=lab&fabric=benes&stages=3&load=0&permutation=3,7,0,1,2,4,5,6&cycle=1"},
    {"Найдите настройки: сеть Бенеша 8×8 и 3 7 0 1 2 4 5 6 (F8 — шаг алгоритма петель)",
     "view=lab&fabric=benes&stages=3&load=0&board=3,7,0,1,2,4,5,6"},
    {"Сеть Бенеша 64×64: 352 элемента 2×2 вместо 4 096 точек коммутатора",
     "view=lab&fabric=benes&stages=6&buffer=none&load=1"},
    {"Клоз C(3, 2, 4): m = 2n − 1, и каждый цикл проходит любая перестановка",
     "view=lab&fabric=clos&stages=3&clos_n=2&clos_m=3&buffer=none&load=1&traffic=permutation"},
    {"Клоз C(4, 4, 4): m = n — перестраиваемая, перестановка проходит при новой раскраске",
     "view=lab&fabric=clos&stages=4&clos_n=4&clos_m=4&buffer=none&load=1&traffic=permutation"},
};
// clang-format on

}  // namespace banyan::lab
