// Background music.
#pragma once

namespace quarlo {

void ActBGM();  // advances fades by one frame

}  // namespace quarlo
