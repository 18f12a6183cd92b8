// The messages of the engine (template files, printing, bill profiles and values, the
// payment-password device's port) as source texts for translation: each one English sentence
// of the engine with %1, %2, ... standing for the parts that vary (file names, values,
// reasons), listed in the context "EngineMessages". The engine throws them as English texts
// (it has no Qt); the designer and the command-line tools translate them where they show them,
// through MessagePatterns (message_patterns.h).
#pragma once

#include <span>

namespace ts::i18n {

inline constexpr const char* kEngineMessagesContext = "EngineMessages";

// Every source text, most specific first where one would also match another's.
std::span<const char* const> EngineMessages();

}  // namespace ts::i18n
