#pragma once

#include <string>
#include <vector>

#include "model/load_study.h"

namespace banyan::loadtool {

// A table for people: one row per offered load, with the reference figures.
std::string FormatTable(const load::StudySettings& settings,
                        const std::vector<load::LoadPointResult>& results);
// One row per offered load: the measured columns first, then the reference
// figures and the occupancy of each stage.
std::string FormatCsv(const load::StudySettings& settings,
                      const std::vector<load::LoadPointResult>& results);

// Writes the whole file beside its place and renames it there, so that a
// reader never sees a part of it and a failure leaves nothing behind.
bool WriteFileWhole(const std::string& path, const std::string& content, std::string& error);
// Whether a file can be made where `path` points, tried before a long run.
bool CanWrite(const std::string& path, std::string& error);
// A name beside `path` for writing it whole; the caller renames or removes it.
std::string TemporaryBeside(const std::string& path);

}  // namespace banyan::loadtool
