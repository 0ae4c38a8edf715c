#pragma once

#include <string>
#include <string_view>

namespace banyan::files {

// The one way every program here writes a file a user named: whole or not
// at all, with its error said ("cannot write PATH: reason").
// - A regular file, or one yet to be made: the content goes to a new file
//   beside it, which then takes its place by rename, so that a reader, a
//   full disk or a signal never meets half of it. Through symbolic links the
//   file they lead to is the one replaced (the links stay), and it keeps its
//   permissions.
// - Anything else (a device, a FIFO, a terminal): the content goes straight
//   into it, every byte of it or an error.
// - "-", where a program takes it so: standard output.
enum class Dash { IsAName, IsStandardOutput };
bool WriteWhole(const std::string& path, std::string_view content, std::string& error,
                Dash dash = Dash::IsAName);
// Whether WriteWhole could write `path`, found before a long run, without
// changing anything there.
bool CanWriteWhole(const std::string& path, std::string& error, Dash dash = Dash::IsAName);

}  // namespace banyan::files
