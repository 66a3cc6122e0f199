# The files compiled into the binaries: file in this folder, its stored name (without the
# quotes) and its type; CMakeLists.txt here compiles them in (byte arrays on Linux, resources of
# each binary on Windows).
set(grindl_embedded_files
  "BG@2X.PNG"           "BG@2X.PNG"           PNG
  "KNOB@2X.PNG"         "KNOB@2X.PNG"         PNG
  "MODEL@2X.PNG"        "MODEL@2X.PNG"        PNG
  "BYPASS@2X.PNG"       "BYPASS@2X.PNG"       PNG
  "ICON.PNG"            "ICON.PNG"            PNG
  "ROBOTO-REGULAR.TTF"  "ROBOTO-REGULAR.TTF"  TTF)
