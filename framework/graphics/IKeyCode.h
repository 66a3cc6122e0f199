// The keys an editor's controls are told of, as a platform target translates its key events.
#pragma once

enum class EKey { Return, Escape };
