// One voice for the help of every subcommand: usage lines that say what each form really takes
// ("grindl render [OPTIONS] INPUT OUTPUT"), and every option's value shown as one upper-case
// placeholder (FILE, DIR, N, NUMBER, NAME, MODEL, or the choices such as ON|OFF), with ranges and
// defaults in the option's text rather than beside its name.
#pragma once

#include <CLI/CLI.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The formatter for the whole tool; subcommands made after it is set take it over.
std::shared_ptr<CLI::Formatter> MakeHelpFormatter();
// The forms a (sub)command is used in, each after its name: "[OPTIONS] INPUT OUTPUT".
void SetUsage(const CLI::App& command, std::vector<std::string> forms);
// "Usage: grindl render [OPTIONS] INPUT OUTPUT\n       grindl render ...\n", as the help shows it.
std::string UsageText(const CLI::App& command);

struct HelpExample {
  const char* what;     // "Render a file with a factory preset:"
  const char* command;  // "grindl render --preset crunch riff.wav crunch.wav"
};
// Ends the command's help with its examples, laid out as the tool's own help lays out its own;
// after the closing notes of its footer, which must be set first.
void SetExamples(CLI::App& command, std::initializer_list<HelpExample> examples);
