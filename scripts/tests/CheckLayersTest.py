#!/usr/bin/env python3
"""The layer check itself, run over small trees written in a temporary folder: each case is a tree, whether the
check passes it and the lines it must print."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers")

CORE_CMAKE = (
    "vorex_formats(NAME framework_core_formats HEADERS base/VorexException.h)\n"
    "vorex_subsystem(NAME framework_core_base DIR ${CMAKE_CURRENT_SOURCE_DIR}/base DEPS platform_process)\n"
    "vorex_subsystem(NAME framework_core DIR ${CMAKE_CURRENT_SOURCE_DIR} EXCLUDE \"/framework/core/base/\"\n"
    "  PUBLIC_DEPS framework_core_base # a comment (with parentheses)\n"
    "  DEPS ZLIB::ZLIB)\n"
    "vorex_subsystem_tests(NAME framework_core_tests LABEL framework_core DIRS ${CMAKE_CURRENT_SOURCE_DIR}\n"
    "  DEPS framework_core platform_testing)\n"
    "target_link_libraries(framework_core_tests PRIVATE content_builder)\n")

# A tree that runs down the layers everywhere: the base of every case.
CLEAN = {
    "platform/CMakeLists.txt": "add_library(platform_process INTERFACE)\n"
                               "add_library(platform_testing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/testing/Temp.cpp)\n"
                               "target_link_libraries(platform_testing PUBLIC platform_process GTest::gtest)\n",
    "platform/process/ProcessReset.h": "",
    "platform/log/Log.h": '#include "platform/process/ProcessReset.h"\n',
    "platform/testing/Temp.cpp": '#include "platform/process/ProcessReset.h"\n',
    "framework/core/CMakeLists.txt": CORE_CMAKE,
    "framework/core/base/VorexException.h": '#include "platform/process/ProcessReset.h"\n',
    "framework/core/kernel/VorexCore.h":
        '#include "framework/core/base/VorexException.h"\n#include "platform/log/Log.h"\n',
    "framework/core/kernel/tests/VorexCoreTest.cpp":
        '#include "framework/core/start/VorexFramework.h"\n#include "platform/testing/Temp.h"\n'
        '#include "tools/content-builder/ZipWriter.h"\n',
    "framework/core/start/VorexFramework.h": '#include "framework/core/kernel/VorexCore.h"\n',
    "client/serialization/SerializationFwd.h": "",
    "client/serialization/shared/Hash.h": '#include "client/serialization/SerializationFwd.h"\n',
    "client/serialization/codec/Writer.h": '#include "client/serialization/model/TypeOf.h"\n',
    "client/serialization/model/TypeOf.h": '#include "client/serialization/shared/Hash.h"\n#include "KavoGen.h"\n',
    "tools/CMakeLists.txt": "vorex_subsystem(NAME content_builder DIR ${PROJECT_SOURCE_DIR}/tools/content-builder\n"
                            "  PUBLIC_DEPS framework_core_formats)\n",
    "tools/content-builder/ZipWriter.h": '#include "framework/core/base/VorexException.h"\n',
    "ecs/World.h": '#include "native/core/NativeFwd.h"\n',
    "native/core/NativeFwd.h": "",
}

CASES = [
    ("a tree that runs down the layers passes", {}, 0, ["check-layers: every include and link runs down the layers"]),
    ("an include of a floor above its own fails",
     {"client/serialization/shared/Hash.cpp":
          '#include <cstdint>\n\n#include "client/serialization/model/TypeOf.h"\n'}, 1,
     ["client/serialization/shared/Hash.cpp:3: client/serialization/shared may not include "
      "client/serialization/model/TypeOf.h (client/serialization/model)"]),
    ("an include of another folder of the same floor fails",
     {"platform/journal/Journal.h": '#include "platform/log/Log.h"\n'}, 1,
     ["platform/journal/Journal.h:1: platform/journal may not include platform/log/Log.h (platform/log)"]),
    ("a library above the including one fails",
     {"ecs/Query.h": '#include "world/World.h"\n', "world/World.h": ""}, 1,
     ["ecs/Query.h:1: ecs may not include world/World.h (world)"]),
    ("product code may not include test support, nor a tool a runtime header",
     {"framework/core/kernel/Timers.cpp": '#include "platform/testing/Temp.h"\n',
      "tools/content-builder/IndexWriter.cpp": '#include "framework/core/kernel/VorexCore.h"\n'}, 1,
     ["framework/core/kernel/Timers.cpp:1: framework/core/kernel may not include platform/testing/Temp.h",
      "tools/content-builder/IndexWriter.cpp:1: tools/content-builder may not include "
      "framework/core/kernel/VorexCore.h"]),
    ("a source in a top-level folder without a row fails, and so does an include of it",
     {"terrain/Height.cpp": "", "ecs/Chunk.h": '#include "terrain/Height.h"\n'}, 1,
     ["terrain/Height.cpp: its folder has no place in the layer table (terrain has no row in the layer table)",
      "ecs/Chunk.h:1: includes terrain/Height.h, whose folder has no place in the table"]),
    ("a folder without a floor in its library's floor table fails",
     {"client/serialization/extra/Extra.cpp": ""}, 1,
     ["client/serialization/extra/Extra.cpp: its folder has no place in the layer table "
      "(client/serialization/extra has no floor in the floor table of client/serialization)"]),
    ("a library with folders but no floor table fails",
     {"shadow-cache/panels/Panel.cpp": '#include "ecs/World.h"\n'}, 1,
     ["shadow-cache/panels/Panel.cpp: its folder has no place in the layer table (shadow-cache has folders but no "
      "floor table)"]),
    ("a link to a library above fails, and one from the ground floor to its own library",
     {"framework/core/CMakeLists.txt": CORE_CMAKE +
          "target_link_libraries(framework_core PRIVATE client_shell)\n"
          "target_link_libraries(framework_core_base PRIVATE framework_core)\n",
      "client/CMakeLists.txt": "vorex_subsystem(NAME client_shell DIR ${CMAKE_CURRENT_SOURCE_DIR}/shell)\n",
      "client/shell/ShellStartup.cpp": ""}, 1,
     ["framework/core/CMakeLists.txt:9: framework_core (framework/core) may not link "
      "client_shell (client/shell)",
      "framework/core/CMakeLists.txt:10: framework_core_base (framework/core/base) may not link framework_core "
      "(framework/core/kernel)"]),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, extra, code, lines in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**CLEAN, **extra})
                run = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
                output = run.stdout + run.stderr
                self.assertEqual(run.returncode, code, output)
                for line in lines:
                    self.assertIn(line, output)

    def test_a_build_tree_inside_the_checkout_is_not_read(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {**CLEAN, "build/CMakeCache.txt": "", "build/generated/Up.h": '#include "ecs/X.h"\n'})
            run = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
