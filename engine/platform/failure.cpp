/*
 * Keeps the one noted reason in a file-level string; taking it hands it back and leaves it empty.
 */
#include "platform/failure.h"

#include <utility>

namespace quarlo::platform {
namespace {
std::string noted;
}  // namespace

void NoteFailure(std::string reason) { noted = std::move(reason); }

std::string TakeFailure() { return std::exchange(noted, std::string()); }

}  // namespace quarlo::platform
