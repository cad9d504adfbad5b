// The simulated codec's wire log written out as it grows: both programs
// flush it after every event of the main window to the file named after
// --wire-log, so a watcher sees each exchange as soon as it happened.
// TakeWireLog empties the codec's log after writing it, so that a program
// running for weeks does not keep every exchange in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/SimCodec.h"

namespace aurivo::sim {

// Appends the codec's new wire-log lines to a file kept open for the
// program's life (opened at once, so a file that cannot be written is
// known before the program starts; flushed after every batch).
class WireLogWriter {
 public:
  WireLogWriter(const sim::SimCodec& codec, const std::filesystem::path& path)
      : codec_(codec), out_(path, std::ios::binary | std::ios::app) {}
  ~WireLogWriter() { Flush(); }
  WireLogWriter(const WireLogWriter&) = delete;
  WireLogWriter& operator=(const WireLogWriter&) = delete;

  // Whether the file could be opened for appending.
  bool opened() const { return out_.is_open(); }

  // Writes the new lines, then empties the codec's log.
  static void TakeWireLog(WireLogWriter* writer, sim::SimCodec& codec) {
    if (writer != nullptr) writer->Flush();
    codec.ClearWireLog();
    if (writer != nullptr) writer->written_ = 0;
  }

  void Flush() {
    const std::vector<std::string>& log = codec_.wireLog();
    if (log.size() < written_) written_ = 0;  // the log was cleared
    if (log.size() == written_) return;
    if (!out_) return;
    for (; written_ < log.size(); ++written_) out_ << log[written_] << '\n';
    out_.flush();
  }

 private:
  const sim::SimCodec& codec_;
  std::size_t written_ = 0;
  std::ofstream out_;
};

}  // namespace aurivo::sim
