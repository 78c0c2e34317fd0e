#!/usr/bin/env python3
"""Runs tools/sound-owners.py over small trees and checks its verdict.

    python3 sound_owners_test.py PATH/TO/sound-owners.py
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "checker"))
from checker_tree import check_places, check_whole_tree  # noqa: E402

CHECKER = None

TEMPLATES = "bundle/Entity/EntityTemplate.xml"


def template_file(*templates):
    """Templates of (name, [class names])."""
    body = ""
    for name, classes in templates:
        body += "    <Template>\n      <TemplateName>%s</TemplateName>\n      <TemplateType>Normal</TemplateType>\n" % name
        for c in classes:
            body += "      <Component>\n        <ClassName>%s</ClassName>\n      </Component>\n" % c
        body += "    </Template>\n"
    return '<?xml version="1.0" encoding="UTF-8"?>\n<EntitySystem>\n  <EntityTemplate>\n%s  </EntityTemplate>\n</EntitySystem>\n' % body


MENU = ("game/Menu/MenuUI.cpp",
        "#include \"MenuUI.h\"\n"
        "\n"
        "void MenuUI::PlayMusic()\n"
        "{\n"
        "    if (SoundManager::self != nullptr)\n"
        "        SoundManager::self->PlayBGM(GetOwner(), 0);\n"
        "}\n")
RULES_H = ("game/Rules/Rules.h",
           "class Rules : public Component\n"
           "{\n"
           "    void Ring() { SoundManager::self->PlaySoundEffect(owner, 3, false); }\n"
           "};\n"
           "class QuickRules final : public Rules\n"
           "{\n"
           "};\n")
OTHERS = ("game/Menu/Other.cpp",
          "void Other::Keep(Vezaz::Entity* entity)\n"
          "{\n"
          "    SoundManager::self->PlayBGM(entity, 0);                      // not its own entity\n"
          "    SoundManager::self->SetEnableStopBGMWhenDestroyEntity(owner, false); // stops nothing without one\n"
          "}\n")

# (what the case shows, {file: text}, places reported (file:line))
CASES = [
    ("a menu's music on an entity of a template without the audio component",
     {MENU[0]: MENU[1], TEMPLATES: template_file(("Menu", ["MenuUI"]), ("Other", ["Other"]))},
     [MENU[0] + ":6"]),
    ("the same with the audio component",
     {MENU[0]: MENU[1], TEMPLATES: template_file(("Menu", ["MenuUI", "LumoraAudioComponent"]))},
     []),
    ("a header's class body, found through the template of a class derived from it",
     {RULES_H[0]: RULES_H[1], TEMPLATES: template_file(("Quick", ["QuickRules"]), ("Menu", ["MenuUI"]))},
     [RULES_H[0] + ":3"]),
    ("every template of the class is checked, the audio component's or not",
     {RULES_H[0]: RULES_H[1],
      TEMPLATES: template_file(("Quick", ["QuickRules", "LumoraAudioComponent"]), ("Plain", ["Rules"]))},
     [RULES_H[0] + ":3"]),
    ("another entity's sound, and keeping the music past the entity, are not checked",
     {OTHERS[0]: OTHERS[1], TEMPLATES: template_file(("Other", ["Other"]))},
     []),
    ("a class no template lists",
     {MENU[0]: MENU[1], TEMPLATES: template_file(("Other", ["Other"]))},
     []),
]


class SoundOwnersTest(unittest.TestCase):
    def test_cases(self):
        check_places(self, CHECKER, CASES, "game/")

    def test_the_games_templates_pass(self):
        check_whole_tree(self, CHECKER)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
