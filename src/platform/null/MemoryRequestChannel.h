// Requests carried in memory: what a test or the scenario runner sends
// reaches the program as a channel's request would, and every status
// change the program reports is kept in order.
#pragma once

#include <string_view>
#include <vector>

#include "platform/api/ControlRequests.h"

namespace aurivo {

class MemoryRequestChannel final : public ControlRequestChannel {
 public:
  bool Open(ControlRequestHandler& handler) override {
    handler_ = &handler;
    return true;
  }
  void StatusChanged(const ControlStatus& status) override { changes.push_back(status); }

  // One request line, answered as a channel answers it; refused before
  // the channel is open.
  ControlAnswer Send(std::string_view line) {
    if (handler_ == nullptr) return {false, "the channel is not open"};
    return handler_->Handle(line);
  }
  ControlStatus Status() { return handler_ == nullptr ? ControlStatus{} : handler_->Status(); }

  std::vector<ControlStatus> changes;

 private:
  ControlRequestHandler* handler_ = nullptr;
};

}  // namespace aurivo
