#include "engine/audio/audio_source.h"
#include "engine/object/type_info.h"

namespace engine::detail {

// Component types of this area, by name, for scene files.
void RegisterAudioTypes() { TypeRegistry::Add<AudioSource>(); }

}  // namespace engine::detail
