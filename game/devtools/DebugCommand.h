#pragma once
#include <functional>
#include <string>
#include <utility>

namespace zuno {

// One console command: the word that triggers it, its help line and its usage.
class DebugCommandBase {
 public:
  DebugCommandBase(std::string id, std::string description, std::string format)
      : commandId(std::move(id)), commandDescription(std::move(description)), commandFormat(std::move(format)) {}
  virtual ~DebugCommandBase() = default;

  std::string commandId;
  std::string commandDescription;
  std::string commandFormat;

  // Tells which Invoke the object has, so the answer must agree with the derived type;
  // DebugConsole casts on it without a further check.
  virtual bool TakesArgument() const = 0;
};

// DebugCommand<> runs without an argument, DebugCommand<int> with one.
template <typename... Arg>
class DebugCommand;

template <>
class DebugCommand<> : public DebugCommandBase {
 public:
  DebugCommand(std::string id, std::string description, std::string format, std::function<void()> command)
      : DebugCommandBase(std::move(id), std::move(description), std::move(format)), command_(std::move(command)) {}
  bool TakesArgument() const override { return false; }
  void Invoke() const {
    // Calling an empty std::function throws, so a command without one does nothing.
    if (command_) command_();
  }

 private:
  std::function<void()> command_;
};

// `refuse` says why a value is not taken (empty when it is): the command then does not run.
template <typename T>
class DebugCommand<T> : public DebugCommandBase {
 public:
  using Refusal = std::function<std::string(T)>;
  DebugCommand(std::string id, std::string description, std::string format, std::function<void(T)> command,
               Refusal refuse = {})
      : DebugCommandBase(std::move(id), std::move(description), std::move(format)),
        command_(std::move(command)),
        refuse_(std::move(refuse)) {}
  bool TakesArgument() const override { return true; }
  std::string Refuses(T arg) const { return refuse_ ? refuse_(arg) : std::string(); }
  void Invoke(T arg) const {
    if (command_) command_(arg);
  }

 private:
  std::function<void(T)> command_;
  Refusal refuse_;
};

}  // namespace zuno
