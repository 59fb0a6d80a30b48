#!/usr/bin/env python3
"""Writes data/scene.json, the whole app's scene, from the layout below.

The scene file is what the engine loads; this script only keeps its many
similar objects (buttons, labels, panels) short to write. Edit the layout
here and run `python3 tools/scene/build_scene.py`.

Coordinates are canvas units with y growing downwards; the page scales the
canvas so that its shorter side is 360 units.
"""
import json
import os

BG = "#14101f"
PANEL = "#1d1530"
CARD = "#2a2045"
ACCENT = "#ffce54"
WHITE = "#ffffff"
MUTED = "#cfc8e6"
DARK = "#1d1530"
OVERLAY = "#14101ff2"
BACKDROP = "#14101f"  # opaque: nothing of the card reads through a panel over it
DECKS = ["#ffce54", "#4fc1e9", "#f05751", "#5d9cec"]  # warm-up, party, hot, third half


def rect(**kw):
    r = {}
    for k in ("anchorMin", "anchorMax", "pivot", "size", "pos", "scale", "fill", "rotation"):
        if k in kw:
            r[k] = kw[k]
    return r


def fill(l=0, t=0, r=0, b=0):
    return {"fill": [l, t, r, b]}


def top(y, h, l=0, r=0):
    """A strip across the parent, y units from its top."""
    return {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "pos": [(l - r) / 2, y], "size": [-(l + r), h]}


def bottom(y, h, l=0, r=0):
    return {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "pos": [(l - r) / 2, -y], "size": [-(l + r), h]}


def at(ax, ay, x, y, w, h, px=None, py=None):
    return {"anchorMin": [ax, ay], "anchorMax": [ax, ay], "pivot": [ax if px is None else px, ay if py is None else py],
            "pos": [x, y], "size": [w, h]}


def obj(name, r=None, comps=(), children=(), id=None, active=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if active is not None:
        o["active"] = active
    if r:
        o["rect"] = r
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def text(t="", size=18, color=WHITE, align="center", valign="middle", bold=False, fit=False, rich=False, role=None):
    c = {"type": "Text", "text": t, "fontSize": size, "color": color, "align": align, "valign": valign}
    if bold:
        c["bold"] = True
    if fit:
        c["fit"] = True
    if rich:
        c["richText"] = True
    if role:
        c["role"] = role
    return c


def image(color=WHITE, sprite=None, radius=0, raycast=True):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if radius:
        c["radius"] = radius
    if not raycast:
        c["raycast"] = False
    return c


def group(alpha=1, blocks=True):
    return {"type": "PanelGroup", "alpha": alpha, "blocksInput": blocks}


def button(*bindings, label=None):
    c = {"type": "Button", "onClick": [{"target": t, "component": k, "handler": h} for t, k, h in bindings]}
    if label:
        c["label"] = label
    return c


def tr(key):
    """A label that takes the text of a translation key (or names its control)."""
    return {"type": "translatedLabel", "key": key}


def icon_button(name, r, sprite, key, *bindings, bg="#1d1530cc"):
    return obj(name, r, [image(bg, radius=r["size"][0] / 2), button(*bindings, label=key), tr(key)],
               [obj("Icon", fill(10, 10, 10, 10), [image(WHITE, sprite, raycast=False)])])


def text_button(name, r, key, *bindings, color=ACCENT, text_color=DARK, size=19, label_id=None, label_comps=()):
    label = [text("", size, text_color, bold=True)] + ([tr(key)] if key else []) + list(label_comps)
    return obj(name, r, [image(color, radius=16), button(*bindings)],
               [obj("Label", fill(8, 0, 8, 0), label, id=label_id)])


GS = "gamePanel"
BA = "app"
CPS = "categoriesPanel"

# ---- the roster row, copied for each player ----
row = obj("Row", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 60]},
          [image(CARD, radius=16)], [
    # Shown on the row being typed into (the page draws its outline and the caret).
    obj("EditMark", fill(), [image("#ffce5424", radius=16, raycast=False), group(0, False)]),
    obj("Placeholder", at(0, 0, 0, 0, 1, 1), [text("", 1)]),
    obj("NameText", fill(64, 0, 116, 0), [text("", 20, WHITE, align="left", fit=True), {"type": "textScript", "placeHolder": "rowHint"}]),
    # The whole name is a target: a tap on it opens it for typing.
    obj("NameField", fill(64, 0, 116, 0), [image("#00000000"), {"type": "TextFieldScript"}, tr("a11y_name")], [
        obj("Hint", fill(), [text("", 18, MUTED, align="left"), group(1, False), {"type": "placeholderTranslation"}], id="rowHint"),
    ]),
    obj("RemoveButton", at(0, 0.5, 6, 0, 52, 52, 0, 0.5), [image("#00000000"), button(label="a11y_remove"), tr("a11y_remove")],
        [obj("Icon", fill(12, 12, 12, 12), [image(MUTED, "remove", raycast=False)])]),
    obj("EditButton", at(1, 0.5, -6, 0, 52, 52, 1, 0.5), [image("#00000000"), button(label="a11y_edit"), tr("a11y_edit")],
        [obj("Icon", fill(12, 12, 12, 12), [image(WHITE, "edit", raycast=False)])]),
    # The player's switches; the dot shows that one is off, never which.
    obj("SettingsButton", at(1, 0.5, -60, 0, 52, 52, 1, 0.5), [image("#00000000"), button(label="a11y_settings"), tr("a11y_settings")],
        [obj("Icon", fill(13, 13, 13, 13), [image(MUTED, "switches", raycast=False)])]),
    obj("SettingsMark", at(1, 0.5, -64, -12, 12, 12, 1, 0.5), [image(ACCENT, radius=6, raycast=False), group(0, False)]),
], id="rowTemplate")

# ---- a row of the rules-in-force list, copied for each rule ----
rule_row = obj("RuleRow", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 96]},
               [image(CARD, radius=14, raycast=False)], [
    obj("RuleRowText", fill(12, 8, 12, 44), [text("", 15, WHITE, align="left", valign="top", fit=True)]),
    obj("RuleRowStatus", bottom(8, 30, 12, 110), [text("", 13, MUTED, align="left", fit=True)]),
    obj("DoneButton", at(1, 1, -6, -4, 96, 40, 1, 1), [image(ACCENT, radius=12), button()],
        [obj("Label", fill(4, 0, 4, 0), [text("", 15, DARK, bold=True, fit=True)])]),
], id="ruleRowTemplate")

# ---- start panel: the roster ----
start_panel = obj("StartPanel", fill(), [image(BG), group(1, True), {"type": "TableScript"}], [
    obj("Best", top(112, 44, 24, 24), [text("", 15, MUTED)], id="best"),
    icon_button("ShareButton", at(1, 0, -12, 12, 48, 48), "share", "a11y_share", (BA, "ButtonActions", "shareToTwitter")),
    obj("Scroll Rect", fill(16, 164, 16, 124), [image("#00000000"), {"type": "ScrollView", "content": "roster"}], [
        obj("List", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 0]},
            [{"type": "VerticalLayout", "spacing": 10, "paddingTop": 4, "paddingBottom": 4},
             {"type": "CellScript", "cell": "rowTemplate", "buttonCell": "addPlayerCell", "gs": GS, "txt_bestExperience": "best",
               "screens": BA, "removedToast": "removedToast", "removedText": "removedText"},
              {"type": "rosterRows", "roster": "roster", "fewNames": "fewNames"}], [
            obj("AddPlayerButton", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 60]},
                [image("#2a204599", radius=16), button(("roster", "CellScript", "ceva")), {"type": "addPlayerButton"}], [
                obj("Label", fill(64, 0, 16, 0), [text("", 19, ACCENT, align="left", bold=True)]),
                obj("Icon", at(0, 0.5, 18, 0, 30, 30, 0, 0.5), [image(ACCENT, "add_player", raycast=False)]),
            ], id="addPlayerCell"),
        ], id="roster"),
    ]),
    obj("StartButton", bottom(38, 76, 20, 20), [image(ACCENT, radius=22),
        button(("roster", "CellScript", "StartButton"), (BA, "ButtonActions", "ShowTheCategories"), (BA, "Screens", "Report")), {"type": "startButton"}], [
        obj("Text1", top(10, 36), [text("", 26, DARK, bold=True)]),
        obj("Text2", top(44, 22), [text("", 15, DARK)]),
    ]),
    # While fewer than two rows have names: Start still works.
    obj("FewNames", bottom(8, 26, 20, 20), [text("", 14, MUTED, fit=True, role="status")], id="fewNames"),
    # For a few seconds after a row is removed.
    obj("RemovedToast", bottom(128, 56, 16, 16), [image("#3a2d5c", radius=16), group(0, False)], [
        obj("RemovedText", fill(16, 0, 112, 0), [text("", 16, WHITE, align="left", fit=True, role="status")], id="removedText"),
        text_button("RemovedUndoButton", at(1, 0.5, -6, 0, 100, 48, 1, 0.5), "roster_undo", ("roster", "CellScript", "undoRemove"),
                    size=17),
    ], id="removedToast"),
])


def switch_row(name, y, key, handler, state_id):
    """One line of the player sheet: what it is on the left, its state on the right."""
    return obj(name, top(y, 60, 20, 20), [image("#ffffff14", radius=14), button(("playerSheet", "PlayerSheet", handler))], [
        obj("Label", fill(16, 0, 110, 0), [text("", 18, WHITE, align="left", fit=True), tr(key)]),
        obj(state_id[0].upper() + state_id[1:], fill(0, 0, 16, 0), [text("", 18, ACCENT, align="right", bold=True, fit=True)],
            id=state_id),
    ], id=name[0].lower() + name[1:])


# One player's switches, over the roster. A tap outside the box closes it.
player_sheet = obj("PlayerSheet", fill(), [group(0, False),
    {"type": "PlayerSheet", "roster": "roster", "panel": "playerSheet", "title": "sheetTitle",
     "alcoholButton": "alcoholSwitch", "flirtyButton": "flirtySwitch", "contactButton": "contactSwitch",
     "togetherButton": "togetherSwitch", "alcoholState": "alcoholState", "flirtyState": "flirtyState",
     "contactState": "contactState", "togetherState": "togetherState"}], [
    obj("SheetOutside", fill(), [image(OVERLAY), button(("playerSheet", "PlayerSheet", "Close"), label="sheet_close"), tr("sheet_close")]),
    obj("SheetBox", at(0.5, 0.5, 0, 0, 340, 470), [image(PANEL, radius=24)], [
        obj("SheetTitle", top(18, 44, 24, 24), [text("", 24, ACCENT, bold=True, fit=True)], id="sheetTitle"),
        switch_row("AlcoholSwitch", 72, "sheet_alcohol", "ToggleAlcohol", "alcoholState"),
        switch_row("FlirtySwitch", 140, "sheet_flirty", "ToggleFlirty", "flirtyState"),
        switch_row("ContactSwitch", 208, "sheet_contact", "ToggleContact", "contactState"),
        switch_row("TogetherSwitch", 276, "sheet_together", "NextPartner", "togetherState"),
        obj("SheetNote", top(342, 52, 24, 24), [text("", 13, MUTED, fit=True), tr("sheet_note")]),
        text_button("SheetDone", bottom(16, 52, 24, 24), "sheet_done", ("playerSheet", "PlayerSheet", "Close")),
    ]),
], id="playerSheet")


def category_button(n, r, bindings, title_id, desc_id, name):
    return obj(name, r, [image(DECKS[n - 1], radius=24), button(*bindings), group(1, True)], [
        obj("Emblem", at(0.5, 0, 0, 14, 56, 56, 0.5, 0), [image(WHITE, f"deck{n}", raycast=False)]),
        obj("Title", top(74, 38, 12, 12), [text("", 26, DARK, bold=True, fit=True, rich=(n == 4))], id=title_id),
        obj("Description", top(112, 66, 14, 14), [text("", 15, DARK, fit=True)], id=desc_id),
    ], id=f"{name[0].lower()}{name[1:]}")


def page(name, buttons):
    return obj(name, None, [], buttons)


cat_rect = lambda y: {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 0.5], "pos": [0, y], "size": [-40, 190]}
cat_bind = {
    1: [(GS, "GameScript", "StartGameCategoryScript"), (BA, "ButtonActions", "StartGameCategory"), (BA, "Screens", "Report")],
    2: [(CPS, "CategoriesPanelScript", "category2Press"), (BA, "Screens", "Report")],
    3: [(CPS, "CategoriesPanelScript", "category3Press"), (BA, "Screens", "Report")],
    4: [(CPS, "CategoriesPanelScript", "category4Press"), (BA, "Screens", "Report")],
}


def page_arrow(name, x, sprite, key, handler, id):
    """A big round arrow beside the page dots; the page script hides it where it leads nowhere."""
    b = icon_button(name, at(0.5, 1, x, -12, 60, 60, 0.5, 1), sprite, key, (CPS, "CategoriesPanelScript", handler))
    b["components"].append(group(1, True))
    b["id"] = id
    return b


# Two decks a page; where the page is wide enough for two pages side by
# side (a tablet), all four show at once and the arrows and dots go.
categories_panel = obj("CategoriesPanel", fill(), [image(BG), group(0, False),
    {"type": "CategoriesPanelScript", "category1": "category1Button", "category2": "category2Button",
     "category3": "category3Button", "category4": "category4Button", "pageIndex": "pageIndex",
     "indexPage1": "page1", "indexPage2": "page2", "indexPage3": "page2", "gs": GS, "ba": BA, "scrollView": "pager",
     "previousArrow": "previousPage", "nextArrow": "nextPage", "indicatorGroup": "pageIndex",
     "gameOverScreens": ["end2Title", "end2Desc", "end3Title", "end3Desc", "end4Title", "end4Desc", "end1Title", "end1Desc"]}], [
    icon_button("BackButton", at(0, 0, 12, 12, 48, 48), "back", "a11y_back", (BA, "ButtonActions", "BackButtonAction")),
    obj("Pager", fill(0, 116, 0, 84), [image("#00000000"), {"type": "ScrollView", "content": "pages", "vertical": False,
                                                             "horizontal": True, "paging": True}], [
        obj("Pages", None, [{"type": "PageLayout", "minPageWidth": 210}], [
            page("Page1", [category_button(1, cat_rect(-104), cat_bind[1], "cat1Title", "cat1Desc", "Category1Button"),
                           category_button(2, cat_rect(104), cat_bind[2], "cat2Title", "cat2Desc", "Category2Button")]),
            page("Page2", [category_button(3, cat_rect(-104), cat_bind[3], "cat3Title", "cat3Desc", "Category3Button"),
                           category_button(4, cat_rect(104), cat_bind[4], "cat4Title", "cat4Desc", "Category4Button")]),
        ], id="pages"),
    ], id="pager"),
    page_arrow("PreviousPageButton", -112, "back", "a11y_previous_decks", "showPreviousPage", "previousPage"),
    page_arrow("NextPageButton", 112, "next", "a11y_next_decks", "showNextPage", "nextPage"),
    obj("PageIndex", at(0.5, 1, 0, -34, 48, 16, 0.5, 1), [image(WHITE, "page1", raycast=False), group(1, False)],
        id="pageIndex"),
], id=CPS)


def end_button(n, y):
    binds = cat_bind[1] if n == 1 else [(CPS, "CategoriesPanelScript", f"endGameCat{n}Press")]
    return obj(f"EndCategory{n}", at(0.5, 0, 0, y, 312, 100, 0.5, 0), [image(DECKS[n - 1], radius=20), button(*binds), group(1, True)], [
        obj("Emblem", at(0, 0.5, 12, 0, 44, 44, 0, 0.5), [image(WHITE, f"deck{n}", raycast=False)]),
        obj("Title", fill(66, 8, 12, 58), [text("", 21, DARK, align="left", bold=True, rich=(n == 4))], id=f"end{n}Title"),
        obj("Description", fill(66, 42, 12, 8), [text("", 13, DARK, align="left", fit=True)], id=f"end{n}Desc"),
    ], id=f"endCat{n}")


game_panel = obj("GamePanel", fill(), [
    image(CARD), group(0, False),
    {"type": "GameScript", "titleText": "cardTitle", "descriptionText": "cardText", "subdescriptionText": "cardSubtitle",
     "bottleImage": "bottle", "endGamePanel": "endGame", "titleIcon": "titleIcon", "nextPlayerToRead": "nextPlayer",
     "ruleField": "ruleField", "txt_up_nextPlayerToRead": "nextUp", "txt_down_nextPlayerToRead": "nextDown",
     "titleIconIpad": "titleIcon", "categoriesToScaleIpad": ["category1Button", "category2Button", "category3Button", "category4Button"],
     "categ1": "endCat1", "categ2": "endCat2", "categ3": "endCat3", "categ4": "endCat4",
     "pos1": "endPos1", "pos2": "endPos2", "pos3": "endPos3", "undoButton": "undoButton", "recapLabel": "endRecap"}], [
    obj("Pattern", fill(), [image(WHITE, "card", raycast=False)]),
    obj("TapArea", fill(), [image("#00000000"), button((GS, "GameScript", "TapCard"), (BA, "Screens", "Report"), label="tap_to_continue"), tr("tap_to_continue")]),
    obj("CardTitle", top(20, 48, 200, 200), [text("", 28, DARK, bold=True, fit=True), group(1, False)], id="cardTitle"),
    # Who sits the card out, who takes the other way out of its sips.
    obj("CardNote", top(66, 30, 56, 56), [text("", 15, DARK, bold=True, fit=True, role="status"),
                                         {"type": "cardNote", "game": GS, "label": "cardNote"}], id="cardNote"),
    obj("CardText", fill(44, 98, 44, 58), [text("", 30, DARK, bold=True, fit=True), group(1, False)], id="cardText"),
    # A timed card's countdown, started by a tap on it.
    obj("TimerRing", at(1, 1, -10, -60, 88, 88, 1, 1), [image("#1d1530e6", radius=44), button(("cardTimer", "CardTimer", "StartTimer")),
                                                     group(0, False),
                                                     {"type": "CardTimer", "game": GS, "ring": "cardTimer", "label": "timerLabel",
                                                      "pauseWhile": ["leaveConfirm"]}], [
        obj("TimerLabel", fill(8, 8, 8, 8), [text("", 15, WHITE, bold=True, fit=True)], id="timerLabel"),
    ], id="cardTimer"),
    # Table mode's far half: the card turned toward the other side of the table.
    obj("TableCopy", {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "size": [0, 0], "rotation": 180}, [group(1, False)], [
        obj("CopyTitle", fill(), [text("", 28, DARK, bold=True, fit=True), group(1, False)], id="copyTitle"),
        obj("CopyText", fill(), [text("", 30, DARK, bold=True, fit=True), group(1, False)], id="copyText"),
    ], id="tableCopy", active=False),
    obj("TableMode", fill(), [{"type": "TableMode", "game": GS, "button": "tableButton", "copy": "tableCopy",
                               "copyTitle": "copyTitle", "copyText": "copyText"}], [
        obj("TableButton", at(1, 1, -108, -10, 46, 46), [image("#1d1530cc", radius=23), button(("tableMode", "TableMode", "Toggle"))],
            [obj("Icon", fill(10, 10, 10, 10), [image(WHITE, "table", raycast=False)])], id="tableButton"),
    ], id="tableMode"),
    obj("CardSubtitle", bottom(14, 40, 104, 104), [text("", 17, DARK, fit=True)], id="cardSubtitle"),
    obj("StopBadge", at(0.5, 0, 0, 26, 200, 36, 0.5, 0), [image(DARK, radius=18, raycast=False), group(0, False),
                                                     {"type": "stopBadge", "game": GS, "badge": "stopBadge",
                                                      "label": "stopBadgeLabel"}], id="stopBadge"),
    # The badge's words lie over it rather than in it: a live region that
    # stays on the page, so that a screen reader says them when they come.
    obj("StopBadgeLabel", at(0.5, 0, 0, 26, 180, 36, 0.5, 0), [text("", 16, ACCENT, bold=True, fit=True, role="status")],
        id="stopBadgeLabel"),
    obj("Progress", at(1, 1, -16, -14, 88, 24, 1, 1), [text("", 15, DARK, align="right"),
                                                    {"type": "progressCounter", "game": GS, "label": "progress"}], id="progress"),
    # Read aloud: shown only where the device has a voice for the cards' language.
    obj("ReadAloud", fill(), [{"type": "ReadAloud", "game": GS, "speaker": "speakerButton", "everyCard": "everyCardButton",
                                "announcer": "cardAnnouncer"}], [
        # Seen by screen readers only (the page's style keeps it out of sight).
        obj("CardAnnouncer", at(0, 0, 0, 0, 1, 1), [text("", 1, DARK, role="status")], id="cardAnnouncer"),
        dict(icon_button("SpeakerButton", at(0, 1, 8, -10, 46, 46), "speaker", "a11y_read_aloud", ("readAloud", "ReadAloud", "Speak")),
             id="speakerButton"),
        obj("EveryCardButton", at(0, 1, 58, -10, 46, 46), [image("#1d1530cc", radius=23),
                                                           button(("readAloud", "ReadAloud", "ToggleEveryCard"))],
            [obj("Label", fill(), [text("AUTO", 11, WHITE, bold=True)])], id="everyCardButton"),
    ], id="readAloud"),
    obj("Bottle", at(0.5, 0.5, 0, 10, 84, 210), [image(WHITE, "bottle", raycast=False), group(0, False),
                                                 {"type": "Rigidbody2D", "angularDrag": 1.3}], id="bottle"),
    obj("BottleHint", bottom(14, 40, 104, 104), [text("", 18, DARK, bold=True),
                                               {"type": "bottleHint", "game": GS, "label": "bottleHintText"}],
        id="bottleHintText"),
    icon_button("LeaveButton", at(0, 0, 12, 12, 52, 52), "leave", "a11y_leave", (BA, "LeaveConfirm", "AskToLeave")),
    icon_button("TurnButton", at(1, 0, -76, 12, 52, 52), "turn", "a11y_turn", (BA, "ForceLandscape", "ForceLandscapeOtherSide")),
    icon_button("AddRuleButton", at(1, 0, -12, 12, 52, 52), "add_rule", "a11y_add_rule", (BA, "ButtonActions", "AddRulePause")),
    # Takes back the last card; dimmed and refusing taps while there is none.
    obj("UndoButton", at(1, 0, -140, 12, 52, 52), [image("#1d1530cc", radius=26), button((GS, "GameScript", "Undo"), label="a11y_undo"),
                                                  tr("a11y_undo"), group(1, True)],
        [obj("Icon", fill(10, 10, 10, 10), [image(WHITE, "undo", raycast=False)])], id="undoButton"),
    text_button("RulesToggle", at(0, 0, 76, 12, 116, 52, 0, 0), None, ("rulesDrawer", "RulesInForcePanel", "Toggle"),
                color="#1d1530cc", text_color=WHITE, size=16, label_id="rulesToggleLabel"),
    obj("RulesDrawer", {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0], "pos": [12, 72], "size": [284, -84]},
        [image(PANEL, radius=18), group(0, False),
         {"type": "RulesInForcePanel", "game": GS, "drawer": "rulesDrawer", "list": "rulesList", "rowTemplate": "ruleRowTemplate",
          "emptyText": "rulesEmpty", "toggleLabel": "rulesToggleLabel",
          "beside": ["cardText", "cardNote", "bottle", "cardSubtitle", "bottleHintText"]}], [
        obj("RulesTitle", top(8, 40, 16, 56), [text("", 18, ACCENT, align="left", bold=True, fit=True), tr("rules_title")]),
        icon_button("CloseRulesButton", at(1, 0, -4, 4, 48, 48), "close", "close_translation",
                    ("rulesDrawer", "RulesInForcePanel", "Close"), bg="#ffffff00"),
        obj("RulesEmpty", fill(16, 56, 16, 16), [text("", 15, MUTED, valign="top")], id="rulesEmpty"),
        obj("RulesScroll", fill(8, 52, 8, 8), [image("#00000000"), {"type": "ScrollView", "content": "rulesList"}], [
            obj("RulesList", {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "size": [0, 0]},
                [{"type": "VerticalLayout", "spacing": 8, "paddingTop": 2, "paddingBottom": 2}], id="rulesList"),
        ]),
    ], id="rulesDrawer"),
    obj("addRulePanel", fill(), [image(BACKDROP), group(0, False),
                                 {"type": "ruleFieldSize", "field": "ruleField", "counter": "ruleCounter"}], [
        obj("RuleLabel", top(16, 40, 132, 132), [text("", 24, WHITE, bold=True, fit=True), {"type": "texttranslation"}]),
        obj("RuleField", top(66, 60, 40, 40), [image(CARD, radius=16),
            {"type": "InputField", "textComponent": "ruleText", "placeholder": "rulePlaceholder", "maxLength": 140},
            tr("card_make_a_rule")], [
            obj("RulePlaceholder", fill(16, 0, 16, 0), [text("", 18, MUTED, align="left")], id="rulePlaceholder"),
            obj("RuleText", fill(16, 4, 16, 4), [text("", 18, WHITE, align="left", fit=True)], id="ruleText"),
        ], id="ruleField"),
        obj("RuleCounter", at(1, 0, -44, 176, 140, 20, 1, 0), [text("", 14, MUTED, align="right")], id="ruleCounter"),
        text_button("StoreRuleButton", at(0.5, 0, 0, 202, 240, 56, 0.5, 0), "add_rule_store", (GS, "GameScript", "addRuleButton")),
        text_button("CloseRuleButton", at(1, 0, -12, 12, 110, 44, 1, 0), None, (BA, "ButtonActions", "HideAddRulePause"),
                    color="#ffffff22", text_color=WHITE, size=16, label_comps=[{"type": "closeTranslation"}]),
    ]),
    # A tap anywhere on the panel closes it, as its close button does.
    obj("NextPlayer", fill(), [image(BACKDROP), group(0, False)], [
        obj("NextPlayerOutside", fill(), [image("#00000000"), button((GS, "GameScript", "_hideNextPlayerToReadPanel"),
                                                                     label="next_close")]),
        obj("NextUp", {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 1], "pos": [0, -20], "size": [-48, 60]},
            [text("", 34, ACCENT, bold=True, fit=True)], id="nextUp"),
        obj("NextDown", {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 0], "pos": [0, -14], "size": [-64, 60]},
            [text("", 19, WHITE, fit=True)], id="nextDown"),
        text_button("NextPlayerClose", at(0.5, 1, 0, -24, 220, 58, 0.5, 1), "next_close", (GS, "GameScript", "_hideNextPlayerToReadPanel")),
    ], id="nextPlayer"),
    obj("EndGame", fill(), [image(BG), group(0, False), {"type": "endGameTranslation", "text2": "endUnlock", "buttonText": "endMenuLabel"}], [
        obj("EndTitle", top(118, 40, 16, 16), [text("", 28, ACCENT, bold=True, fit=True)]),
        obj("EndUnlock", top(158, 40, 24, 24), [text("", 16, MUTED, fit=True)], id="endUnlock"),
        obj("Pos1", at(0.5, 0, 0, 206, 4, 4, 0.5, 0), [], id="endPos1"),
        obj("Pos2", at(0.5, 0, 0, 314, 4, 4, 0.5, 0), [], id="endPos2"),
        obj("Pos3", at(0.5, 0, 0, 422, 4, 4, 0.5, 0), [], id="endPos3"),
        end_button(1, 206), end_button(2, 314), end_button(3, 422), end_button(4, 530),
        # The recap of the game that ended, between the third deck and the menu button.
        obj("EndRecap", at(0.5, 1, 0, -74, 320, 44, 0.5, 1), [text("", 12, MUTED, fit=True)], id="endRecap"),
        text_button("EndMenuButton", at(0.5, 1, 0, -18, 240, 52, 0.5, 1), None,
                    (BA, "ButtonActions", "BackToCategories"), (GS, "GameScript", "endGame"), (BA, "Screens", "Report"),
                    color="#ffffff22", text_color=WHITE, size=17, label_id="endMenuLabel"),
    ], id="endGame"),
], id=GS)

title_icon = obj("TitleIcon", at(0.5, 0, 0, 14, 92, 92, 0.5, 0), [image(WHITE, "logo", raycast=False), group(1, False)], id="titleIcon")

# The question before a running game is left: a tap outside the box keeps
# playing, as "Keep playing" does.
leave_confirm = obj("LeaveConfirm", fill(), [group(0, False)], [
    obj("LeaveOutside", fill(), [image(OVERLAY), button((BA, "LeaveConfirm", "KeepPlaying"), label="leave_keep"), tr("leave_keep")]),
    obj("LeaveBox", at(0.5, 0.5, 0, 0, 400, 250), [image(PANEL, radius=24)], [
        obj("LeaveQuestion", top(22, 48, 20, 20), [text("", 26, WHITE, bold=True, fit=True), tr("leave_question")]),
        text_button("KeepPlayingButton", top(86, 68, 28, 28), "leave_keep", (BA, "LeaveConfirm", "KeepPlaying"), size=22),
        text_button("LeaveGameButton", top(170, 56, 28, 28), "leave_go", (BA, "LeaveConfirm", "LeaveGame"),
                    color="#ffffff22", text_color=WHITE, size=18),
    ]),
], id="leaveConfirm")

rate_me = obj("RateMe", fill(), [image(OVERLAY), group(0, False)], [
    obj("RateBox", at(0.5, 0.5, 0, 0, 320, 360), [image(PANEL, radius=24)], [
        obj("RateTitle", top(28, 44, 20, 20), [text("", 24, ACCENT, bold=True, fit=True),
            {"type": "rateMeTranslation", "descriptionText": "rateDesc", "buttonText": "rateLabel", "neverAskAgainText": "neverLabel"}]),
        obj("RateDesc", top(80, 110, 24, 24), [text("", 16, WHITE, fit=True)], id="rateDesc"),
        text_button("RateButton", top(204, 56, 28, 28), None, (BA, "ButtonActions", "rateMeButtonAction"), label_id="rateLabel"),
        text_button("NeverButton", top(270, 44, 28, 28), None, (BA, "ButtonActions", "NeverShowRateMePopUP"),
                    color="#ffffff00", text_color=MUTED, size=15, label_id="neverLabel"),
        icon_button("CloseRateButton", at(1, 0, -8, 8, 40, 40), "close", "close_translation",
                    (BA, "ButtonActions", "closeRateMePOPUP"), bg="#ffffff00"),
    ]),
], id="rateMe")

notice = obj("PrivacyNotice", fill(), [image(BG), group(1, True),
    {"type": "adsPrivacyPolicy", "txt_notice": "noticeTitle", "txt_textNotice": "noticeBody", "btn_yes": "yesLabel", "btn_no": "noLabel"}], [
    obj("NoticeLogo", at(0.5, 0, 0, 28, 72, 72, 0.5, 0), [image(WHITE, "logo", raycast=False)]),
    obj("NoticeTitle", top(112, 44, 24, 24), [text("", 26, ACCENT, bold=True, fit=True)], id="noticeTitle"),
    obj("NoticeBody", fill(28, 164, 28, 196), [text("", 17, WHITE, valign="top", fit=True)], id="noticeBody"),
    text_button("PolicyLink", bottom(140, 44, 40, 40), "privacy_link", ("notice", "adsPrivacyPolicy", "_showPrivacyPolicy"),
                color="#ffffff00", text_color=ACCENT, size=16),
    text_button("AcceptButton", bottom(76, 56, 28, 28), None, ("notice", "adsPrivacyPolicy", "_accept"), label_id="yesLabel"),
    text_button("RefuseButton", bottom(18, 48, 28, 28), None, ("notice", "adsPrivacyPolicy", "_refuse"),
                color="#ffffff22", text_color=WHITE, size=17, label_id="noLabel"),
], id="notice")

app = obj("App", at(0, 0, 0, 0, 0, 0), [
    {"type": "ButtonActions", "icons": ["shareButton"], "startPanel": "startPanel", "categoriesPanel": CPS, "gamePanel": GS,
     "AddRulePanel": "addRulePanel", "rateMePopUP": "rateMe", "titleIcon": "titleIcon", "gs": GS},
    {"type": "ForceLandscape"}, {"type": "Advertisements"},
    # The session is restored before the screen is first told to the page.
    {"type": "SessionKeeper", "ba": BA, "gs": GS, "roster": "roster", "screens": BA},
    # Which screen shows and which prompt may open; after the keeper, so that
    # what a kept session brings back is its first look.
    {"type": "Screens", "ba": BA, "gs": GS, "leavePanel": "leaveConfirm", "notice": "notice", "shield": "tapShield"},
    {"type": "LeaveConfirm", "screens": BA}], id=BA)

# Ids the references above use on objects built by the helpers.
start_panel["id"] = "startPanel"
start_panel["children"][1]["id"] = "shareButton"
game_panel["children"][-3]["id"] = "addRulePanel"
for b in start_panel["children"][3]["children"]:
    pass
# The default labels of the notice's buttons in English (French ones come from code).
for ch in notice["children"]:
    if ch["name"] == "AcceptButton":
        ch["children"][0]["components"][0]["text"] = "Continue"
    if ch["name"] == "RefuseButton":
        ch["children"][0]["components"][0]["text"] = "No"

# Over everything, blocking taps only while a screen that has just appeared
# under a finger settles.
tap_shield = obj("TapShield", fill(), [group(0, False)], id="tapShield")

scene = {"canvas": [360, 640], "templates": [row, rule_row],
         "objects": [app, start_panel, player_sheet, categories_panel, game_panel, title_icon, leave_confirm, rate_me, notice, tap_shield]}

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "data", "scene.json")
with open(out, "w", encoding="utf-8") as f:
    json.dump(scene, f, ensure_ascii=False, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(out))
