#!/usr/bin/env python3
"""Writes the challenge video prefabs (assets/prefabs/video_*.json). Run by hand after changing it;
the outputs are committed. Layout is for the 1280x720 canvas, positions from the parent's centre."""
import json
import os
import subprocess

from PIL import ImageFont

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(TOOLS, "..", "assets", "prefabs")
# The boxes' look is shared with their videos and cards.
with open(os.path.join(TOOLS, "..", "assets", "catalogue", "boxes.json"), encoding="utf-8") as f:
    LOOK = json.load(f)["boxes"]

TEXT = "#e8e6f0"
DARK = "#1b1d2a"
ACCENT = "#f5a623"
NAV = "@Canvas"  # the scene's UI root with the panel stack
MIN_FONT = 26  # nothing a player reads is smaller at 720p (16 px in the smallest window, 800x450)
BUTTON_PADDING = 20  # room a button keeps each side of its label


def font_file(pattern):
    return subprocess.run(["fc-match", "-f", "%{file}", pattern], check=True, capture_output=True, text=True).stdout


# The faces the app finds through fontconfig, so widths measured here are the ones drawn.
FACES = {"display": font_file("League Spartan:bold"), "bold": font_file("DejaVu Sans:bold"),
         "body": font_file("DejaVu Sans")}


SMALLEST_WINDOW = 800 / 1280  # the smallest window the app allows (SdlSession) draws the canvas so


def text_width(text, size, face):
    """The width on the canvas, at whichever window size makes it widest (small sizes round up)."""
    full = ImageFont.truetype(FACES[face], size).getlength(text)
    small = ImageFont.truetype(FACES[face], round(size * SMALLEST_WINDOW)).getlength(text) / SMALLEST_WINDOW
    return max(full, small)


def face_of(bold, face):
    return face or ("bold" if bold else "body")


def label(name, text, pos, size, font=28, bold=False, color=TEXT, wrap=True, align="center", face=None):
    if text and font < MIN_FONT:
        raise SystemExit(f"label {name} '{text}': {font} px is below {MIN_FONT}")
    if text and not wrap and text_width(text, font, face_of(bold, face)) > size[0]:
        raise SystemExit(f"label {name} '{text}' is wider than its {size[0]} px box at {font} px")
    c = {"type": "Label", "text": text, "size": size, "fontSize": font, "bold": bold, "color": color,
         "wrap": wrap, "alignment": align}
    if face:
        c["font"] = face
    return {"name": name, "position": pos, "components": [c]}


def title(name, text, pos, size, font, color=ACCENT):
    return label(name, text, pos, size, font, True, color, False, "center", "display")


def sprite(name, sprite_name, pos, size, color="#ffffff", extra=None):
    return {"name": name, "position": pos, "components": [
        {"type": "Sprite", "spriteName": sprite_name, "size": size, "color": color}] + (extra or [])}


def button(name, text, pos, size, on_click, color="#3a3d5c", text_color=TEXT, font=28, extra=None):
    components = [
        {"type": "Sprite", "spriteName": "button", "size": size, "color": color},
        {"type": "ClickArea"},
        {"type": "Button", "OnClick": on_click},
        {"type": "UILimitClickTime", "_chickInterval": 0.4},
    ] + (extra or [])
    # One line inside the button in the buttons' face, shrunk to fit, never below the smallest
    # readable size.
    room = size[0] - 2 * BUTTON_PADDING
    while font > MIN_FONT and text_width(text, font, "display") > room:
        font -= 1
    if text_width(text, font, "display") > room:
        raise SystemExit(f"button {name} '{text}' needs a wider button than {size[0]} px")
    return {"name": name, "position": pos, "components": components, "children": [
        label("Label", text, [0, 0], [room, size[1] - 6], font, True, text_color, False, face="display")]}


def back_button(name, text, pos, size, on_click):
    # The back key presses it (ReturnButton), so back and the button agree.
    return button(name, text, pos, size, on_click, extra=[{"type": "ReturnButton"}])


def call(target, op, arg=None, arg_from=None):
    b = {"target": target, "call": op}
    if arg is not None:
        b["arg"] = arg
    if arg_from is not None:
        b["argFrom"] = arg_from
    return b


def push(panel):
    return call(NAV, "UINavigationController.PushPanel", panel)


LOADERS = [  # the transition's order: silaba, categoria, situacion, unatras
    ("Silaba", "silaba"),
    ("Categoria", "categoria"),
    ("Situacion", "situacion"),
    ("Unatras", "unatras"),
]


SCANNER = "@Canvas/QRScannerPanel"


def status_label(pos, width):
    # A download's progress and what went wrong, over the bottom of the video; hidden when empty.
    l = label("Status", "", pos, [width, 44], 26, True, "#ffffff")
    l["active"] = False
    return l


def shaded(colour, amount):
    """The colour mixed towards the screens' dark ink by `amount` (0..1)."""
    c = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    d = [0x14, 0x16, 0x2a]
    return "#" + "".join("%02x" % round(a + (b - a) * amount) for a, b in zip(c, d))


def box_badge(name, box, pos, side, extra_disc=None, extra_icon=None):
    # A box's badge, the same on every screen: its icon in white on a disc of its colour.
    look = LOOK[box]
    return [sprite(name + "Disc" if name else "Badge", "circle", pos, [side, side], look["colour"], extra_disc),
            sprite(name + "Icon" if name else "Icon", look["icon"], pos, [round(side * 0.64)] * 2, "#ffffff",
                   extra_icon)]


def loader(name, box):
    # Shown by the transition, the loader fades out and then plays the found challenge's video.
    # The scanner stays in the scene: it is hidden while the loader shows and the video plays.
    # Its tweens all end before the fade does: the player waits for every one of them.
    look = LOOK[box]
    colour = look["colour"]
    burst = [{"type": "ScaleTween", "from": [0.2, 0.2, 1], "to": [2.4, 2.4, 1], "duration": 0.9, "method": "easeOut"},
             {"type": "AlphaTween", "from": 1, "to": 0, "duration": 0.9, "method": "easeIn"}]
    late = [{"type": "ScaleTween", "from": [0.2, 0.2, 1], "to": [3.2, 3.2, 1], "duration": 1.1, "delay": 0.15,
             "method": "easeOut"},
            {"type": "AlphaTween", "from": 0.8, "to": 0, "duration": 1.1, "delay": 0.15, "method": "easeIn"}]
    pop = [{"type": "ScaleTween", "from": [0.3, 0.3, 1], "to": [1, 1, 1], "duration": 0.45, "method": "easeOutBack"}]
    return {"name": name, "active": False, "components": [
        {"type": "Panel"},
        {"type": "SimpleEvent", "OnExecEnable": [call(SCANNER, "ShowHide.Hide")]},
        {"type": "AlphaTween", "from": 1, "to": 0, "duration": 0.6, "delay": 1.2, "method": "easeIn"},
        {"type": "TweenPlayer", "includeChildren": True, "resetOnPlay": True, "OnFinished": [
            call("@../..", "VideoPlayerManager.SetVideoDownloadAndPlay",
                 arg_from="@../..:VideoPlayerManager.codeQR"),
        ]},
    ], "children": [
        # The box's colour darkened behind its badge, so the badge in the box's own colour stands out.
        sprite("Backdrop", "bg_loader", [0, 0], [1280, 720], shaded(colour, 0.45)),
        sprite("Burst", "burst_ring", [0, -90], [360, 360], "#ffffff", burst),
        sprite("Wave", "burst_ring", [0, -90], [360, 360], colour, late),
        sprite("Ring", "circle", [0, -90], [272, 272], "#ffffff", pop),
        sprite("Badge", "circle", [0, -90], [250, 250], colour, pop),
        sprite("Icon", look["icon"], [0, -90], [160, 160], "#ffffff", [
            {"type": "ScaleTween", "from": [0.2, 0.2, 1], "to": [1, 1, 1], "duration": 0.5, "delay": 0.05,
             "method": "easeOutBack"},
            {"type": "RotationTween", "from": [0, 0, -25], "to": [0, 0, 0], "duration": 0.5, "delay": 0.05,
             "method": "easeOut"}]),
        {"name": "Title", "position": [0, 110], "components": [
            {"type": "Label", "text": look["title"], "size": [1100, 130], "fontSize": 112, "bold": True,
             "font": "display", "color": "#ffffff", "wrap": False},
            {"type": "ScaleTween", "from": [0.6, 0.6, 1], "to": [1, 1, 1], "duration": 0.5, "method": "easeOutBack"}]},
        label("Hint", "Preparando el reto…", [0, 210], [900, 50], 30),
    ]}


def timer_button(name, text, seconds):
    # Opens the countdown set to its time (the panel's start value, handed when it is pushed).
    return button(name, text, [0, 0], [196, 64], [call("@.", "SimpleEvent.ExecuteEvent")],
                  extra=[{"type": "SimpleEvent", "OnExec": [
                      call("@../..", "VideoPlayerManager.PauseVideo"),
                      call(NAV, "UINavigationController.PushPanel", {"panel": "TimerPanel", "payload": seconds})]}])


def row(buttons, centre_x, gap):
    """Places (name, text, width, on_click) buttons side by side, centred on centre_x."""
    total = sum(b[2] for b in buttons) + gap * (len(buttons) - 1)
    x = centre_x - total / 2
    out = []
    for name, text, width, on_click in buttons:
        out.append(button(name, text, [round(x + width / 2), 0], [width, 56], on_click))
        x += width + gap
    return out


def empty_state():
    # Before any challenge: what to do next, large, where the video will be.
    return {"name": "Empty", "position": [-150, -40], "components": [
        {"type": "Sprite", "spriteName": "panel", "size": [640, 360], "color": "#23263f"}], "children": [
        sprite("Icon", "icon_qr", [0, -100], [96, 96], ACCENT),
        title("Heading", "Aún no hay ningún reto", [0, -18], [600, 56], 40, "#ffffff"),
        button("Scan", "Escanear", [-150, 100], [270, 96],
               [call("@../..", "VideoPlayerManager.PauseVideo"), call(SCANNER, "ShowHide.Show")], ACCENT, DARK, 40),
        button("Games", "Juegos", [150, 100], [270, 96], [push("PanelGames")], font=40),
    ]}


def video_screen():
    actions = {"name": "Actions", "position": [425, 215], "components": [
        {"type": "Grid", "cell": [200, 76], "maxPerLine": 2}], "children": [
        button("Qr", "Escanear", [0, 0], [196, 64],
               [call("@../..", "VideoPlayerManager.PauseVideo"), call(SCANNER, "ShowHide.Show")], ACCENT, DARK),
        button("Dice", "Dado", [0, 0], [196, 64],
               [call("@../..", "VideoPlayerManager.PauseVideo"), push("DicePanel")]),
        timer_button("Six", "6 segundos", 6),
        timer_button("Thirty", "30 segundos", 30),
    ]}
    # The transport shows once there is a video to play; its middle button says what it does next
    # ("Pausa", "Seguir", "Repetir"), so it is wide enough for the longest.
    play_label = "@./Controls/PlayPause/Label"
    transport = row([
        ("Rwd10", "−10", 100, [call("@../..", "VideoPlayerManager.Rwd10")]),
        ("PlayPause", "Repetir", 150, [call("@../..", "VideoPlayerManager.ToogleVideoState")]),
        ("Fwd10", "+10", 100, [call("@../..", "VideoPlayerManager.Fwd10")]),
        ("Stop", "Parar", 120, [call("@../..", "VideoPlayerManager.StopVideo"),
                                call("@../PlayPause/Label", "Label.SetText", "Repetir")]),
        ("Share", "Compartir", 170, [call("@../..", "VideoPlayerManager.SharePage")]),
    ], 0, 12)
    transport[1]["children"][0]["components"][0]["text"] = "Pausa"
    controls = {"name": "Controls", "active": False, "position": [-150, 215], "components": [{"type": "ShowHide"}],
                "children": transport}
    progress = {"name": "Progress", "active": False, "position": [-150, 155], "children": [
        {"name": "Back", "components": [{"type": "Sprite", "size": [640, 10], "color": "#3a3d5c"}]},
        {"name": "Fill", "components": [{"type": "Sprite", "size": [640, 10], "color": ACCENT, "fillAmount": 0}]},
    ]}
    return {"name": "VideoScreen", "components": [
        {"type": "Panel"},
        {"type": "VideoPlayerManager",
         "ctrl_videoplayer": "@./Surface", "namechallenge": "@./Name", "typechallenge": "@./Type",
         "descchallenge": "@./Description", "bar": "@./Progress/Fill",
         "btn_qr": "@./Actions/Qr", "btn_dice": "@./Actions/Dice", "btn_6seg": "@./Actions/Six",
         "btn_30Seg": "@./Actions/Thirty", "gridButtons": "@./Actions", "typevideocall": "timers",
         "fixedVideoUrl": "instructions%2Fcomo-jugar.mp4?v=1",
         "errorPanel": "@./VideoError", "errorDetail": "@./VideoError/Detail",
         "OnEventPlay": [call(play_label, "Label.SetText", "Pausa")],
         "OnEventPause": [call(play_label, "Label.SetText", "Seguir")]},
        {"type": "UiVideoEmptyState", "emptyState": "@./Empty", "challengeOnly": ["@./Progress"]},
    ], "children": [
        sprite("Backdrop", "bg_game", [0, 0], [1280, 720]),
        title("Name", "Escanea una caja o elige un juego", [-150, -300], [720, 56], 38, "#ffffff"),
        label("Type", "", [430, -300], [380, 40], 26, False, ACCENT),
        label("Description", "", [430, -120], [380, 260], 26, False, TEXT, True, "left"),
        {"name": "Surface", "position": [-150, -40], "components": [
            {"type": "Image", "size": [640, 360], "color": "#ffffff"},
            {"type": "MediaPlayer", "target": "@.", "m_bAutoPlay": True, "statusLabel": "@./Status",
             # Every video that loads plays with the bar following it, scanned or picked.
             "OnReady": [call("@../", "VideoPlayerManager.PlayVideo"), call("@../Controls", "ShowHide.Show"),
                         call("@../Controls/PlayPause/Label", "Label.SetText", "Pausa")],
             "OnEnd": [call("@../", "VideoPlayerManager.Ended"),
                       call("@../Controls/PlayPause/Label", "Label.SetText", "Repetir")],
             "OnVideoError": [call("@../", "VideoPlayerManager.ShowVideoError")]}],
         "children": [status_label([0, 150], 600)]},
        empty_state(),
        # Over the video only: the timer and die buttons beside it stay usable for the challenge.
        {"name": "VideoError", "active": False, "position": [-150, -40], "components": [
            {"type": "Sprite", "spriteName": "panel", "size": [640, 360], "color": "#1b1d2a"}], "children": [
            title("Title", "No se pudo cargar el vídeo", [0, -80], [600, 56], 36, "#ffffff"),
            label("Detail", "", [0, -10], [580, 70], 26),
            button("Retry", "Reintentar", [0, 80], [240, 64], [call("@../..", "VideoPlayerManager.RetryVideo")],
                   ACCENT, DARK),
        ]},
        progress,
        controls,
        actions,
        {"name": "Menu", "position": [425, 100], "children": [
            button("Games", "Juegos", [-102, 0], [200, 56], [push("PanelGames")]),
            button("Instructions", "Instrucciones", [102, 0], [200, 56], [push("PanelInstructions")]),
        ]},
        button("Settings", "Ajustes", [-560, -240], [140, 56], [push("PanelSettings")]),
        main_menu(),
        # Last: a loader covers the whole screen, its menu button too.
        {"name": "Loaders", "components": [
            {"type": "VideoTransitionManager", "loaderType": ["@./" + n for n, _ in LOADERS]}],
         "children": [loader(*l) for l in LOADERS]},
    ]}


def main_menu():
    # Back to the main menu; the back key presses it when no panel or overlay is open.
    return {"name": "MainMenu", "prefab": "button", "position": [-560, -318], "components": [
        {"type": "Sprite", "spriteName": "button", "size": [140, 56], "color": "#3a3d5c"},
        {"type": "LoaderManager"},
        {"type": "Button", "OnClick": [call("@.", "LoaderManager.Load")]},
        {"type": "ReturnButton"}], "children": [
        {"name": "Label", "components": [
            {"type": "Label", "text": "Menú", "size": [100, 50], "fontSize": 28, "color": TEXT, "font": "display"}]}]}


BOXES = [("QV24451MR3", "situacion"), ("QV28832MR3", "silaba"), ("QV53189MR3", "categoria"),
         ("QV87784MR3", "unatras")]
KINDS = [("timers", "Con tiempos"), ("notimer", "Sin tiempo"), ("dame3", "Dame 3"), ("empujon", "Empujón")]


def game_selection():
    rows = []
    for r, (code, box) in enumerate(BOXES):
        look = LOOK[box]
        colour = look["colour"]
        cells = box_badge("", box, [-560, 0], 64) + [
            label("Box", look["title"], [-420, 0], [200, 60], 32, True, "#ffffff", False, "left", "display")]
        for c, (kind, text) in enumerate(KINDS):
            b = button(kind, text, [-200 + c * 196, 0], [186, 68],
                       [call(NAV, "UINavigationController.PopPanel"),
                        call("@.", "GameSelectionBtn.SelectRandomQRAndPlay", code)], colour, "#ffffff")
            b["components"].insert(1, {"type": "ColorTween", "from": "#55555aff", "to": colour, "duration": 0.3})
            b["components"].append({"type": "GameSelectionBtn", "t_background": "@.", "videoType": kind})
            cells.append(b)
        rows.append({"name": "Box" + str(r), "position": [0, -150 + r * 100], "children": cells})
    return {"name": "PanelGames", "components": [{"type": "Panel"}], "children": [
        {"name": "Backdrop", "components": [{"type": "Sprite", "spriteName": "bg_game", "size": [1280, 720]},
                                            {"type": "ClickArea"}]},
        title("Title", "Elige la caja y el juego", [0, -290], [1000, 60], 48),
        *rows,
        back_button("Back", "Volver", [0, 290], [200, 60], [call(NAV, "UINavigationController.PopPanel")]),
    ]}


# Every box's video under its box's name; the games of the timer panel under theirs.
INSTRUCTIONS = [("Cómo jugar", "instructions%2Fcomo-jugar.mp4?v=1", "general")] + [
    (LOOK[box]["title"], "instructions%2Finstrucciones-" + box + ".mp4?v=1", box)
    for box in ("situacion", "silaba", "categoria", "unatras")] + [
    ("Dame 3", "instructions%2Fdame-3.mp4?v=1", "general")]


def instructions():
    # The list across the whole width, two entries a line; the video plays below it.
    rows = []
    for i, (name, url, box) in enumerate(INSTRUCTIONS):
        col, line = i % 2, i // 2
        rows.append({"name": "Item" + str(i), "position": [-300 + col * 600, -205 + line * 82], "components": [
            {"type": "VideoInstructionBtn", "nameInstruction": name, "urlInstruction": url}], "children": [
            *box_badge("", box, [-255, 0], 56),
            label("Title", name, [-115, 0], [200, 56], 30, True, TEXT, False, "left", "display"),
            button("Here", "Ver", [60, 0], [110, 60], [call("@../", "VideoInstructionBtn.PlayOnInstructionPanel")]),
            button("OnScreen", "En pantalla", [215, 0], [180, 60],
                   [call(NAV, "UINavigationController.PopPanel"), call("@../", "VideoInstructionBtn.PlayInstruction")]),
        ]})
    # As on the video screen: the transport shows once a video plays here.
    play_label = "@./Controls/PlayPause/Label"
    controls = {"name": "Controls", "active": False, "position": [300, 130], "components": [{"type": "ShowHide"}],
                "children": [
        button("PlayPause", "Repetir", [0, -60], [220, 60],
               [call("@../..", "VideoInstructionManager.ToogleVideoState")]),
        button("Stop", "Parar", [0, 10], [220, 60], [call("@../..", "VideoInstructionManager.StopVideo"),
                                                    call("@../PlayPause/Label", "Label.SetText", "Repetir")]),
        button("Share", "Compartir", [0, 80], [220, 60], [call("@../..", "VideoInstructionManager.SharePage")]),
    ]}
    controls["children"][0]["children"][0]["components"][0]["text"] = "Pausa"
    return {"name": "PanelInstructions", "components": [
        {"type": "Panel"},
        {"type": "VideoInstructionManager", "ctrl_videoplayer": "@./Surface", "tween": "@./List",
         "fixedVideoUrl": "instructions%2Fcomo-jugar.mp4?v=1",
         "OnEventPlay": [call(play_label, "Label.SetText", "Pausa")],
         "OnEventPause": [call(play_label, "Label.SetText", "Seguir")]},
    ], "children": [
        {"name": "Backdrop", "components": [{"type": "Sprite", "spriteName": "bg_game", "size": [1280, 720]},
                                            {"type": "ClickArea"}]},
        title("Title", "Instrucciones", [0, -300], [900, 60], 48),
        {"name": "List", "components": [
            {"type": "Panel"}, {"type": "AlphaTween", "from": 0.45, "to": 1, "duration": 0.3},
            {"type": "TweenPlayer", "includeChildren": True}], "children": rows},
        # Where the video shows; until one plays, what to press.
        {"name": "Placeholder", "position": [-170, 150], "components": [
            {"type": "Sprite", "spriteName": "panel", "size": [512, 288], "color": "#23263f"}], "children": [
            label("Text", "Pulsa «Ver» y las instrucciones se ven aquí.", [0, 0], [440, 120], 28)]},
        {"name": "Surface", "position": [-170, 150], "components": [
            {"type": "Image", "size": [512, 288], "color": "#ffffff"},
            {"type": "NewVideoManager", "textureTarget": "@.", "typevideocall": "instruction",
             "statusLabel": "@./Status",
             "m_eventOnVideoFirstFrameReady": [call("@../List", "TweenPlayer.PlayReverse"),
                                               call("@../Controls", "ShowHide.Show"),
                                               call("@../Controls/PlayPause/Label", "Label.SetText", "Pausa")],
             "m_eventOnEnd": [call("@../List", "TweenPlayer.PlayForward"),
                              call("@../Controls/PlayPause/Label", "Label.SetText", "Repetir")]}],
         "children": [status_label([0, 110], 480)]},
        controls,
        back_button("Back", "Volver", [520, 300], [200, 60],
                    [call("@../", "VideoInstructionManager.StopVideo"), call(NAV, "UINavigationController.PopPanel")]),
    ]}


NIGHT_BOXES = [("Situacion", LOOK["situacion"]["title"]), ("Silaba", LOOK["silaba"]["title"]),
               ("Categoria", LOOK["categoria"]["title"]), ("Unatras", LOOK["unatras"]["title"]),
               ("Instrucciones", "Instrucciones")]


def night_download():
    # The main menu's "Preparar la noche": the button opens the dialog; the manager stays on the
    # outer object, so closing the dialog does not stop the download.
    boxes = [label(n, t + ": …", [0, -160 + i * 42], [640, 40], 26, False, TEXT, False, "left")
             for i, (n, t) in enumerate(NIGHT_BOXES)]
    return {"name": "Night", "components": [
        {"type": "ShowHide", "target": "@./Content"},
        {"type": "NightDownloadManager", "instructionVideos": [url for _, url, _ in INSTRUCTIONS],
         "bar": "@./Content/Progress/Fill", "progressLabel": "@./Content/Progress/Label",
         "messageLabel": "@./Content/Message", "boxLabels": ["@./Content/Boxes/" + n for n, _ in NIGHT_BOXES],
         "startButton": "@./Content/Start", "cancelButton": "@./Content/Cancel"},
    ], "children": [
        # Right of "Jugar", as the shop is left of it.
        button("Open", "Preparar la noche", [370, 20], [280, 88],
               [call("@../", "ShowHide.Show"), call("@../", "NightDownloadManager.Refresh")],
               # It comes on with the menu's other buttons.
               extra=[{"type": "ScaleTween", "duration": 0.4, "delay": 0.3, "from": [0.85, 0.85, 1], "to": [1, 1, 1],
                       "method": "easeOutBack"}]),
        # A dialog: its shade dims the menu and everything over it (the ad banner too).
        {"name": "Content", "active": False, "components": [{"type": "Panel", "modal": True}], "children": [
            {"name": "Shade", "components": [{"type": "Sprite", "size": [1280, 720], "color": "#0b0c18e0"},
                                            {"type": "ClickArea"}]},
            sprite("Card", "panel", [0, -10], [800, 580], "#23263f"),
            title("Title", "Preparar la noche", [0, -255], [720, 60], 44),
            label("Intro", "Descarga todos los vídeos para jugar sin conexión.", [0, -206], [740, 40], 26),
            {"name": "Boxes", "position": [0, 0], "children": boxes},
            {"name": "Progress", "position": [0, 70], "children": [
                {"name": "Back", "components": [{"type": "Sprite", "size": [640, 16], "color": "#3a3d5c"}]},
                {"name": "Fill", "components": [{"type": "Sprite", "size": [640, 16], "color": ACCENT,
                                                 "fillAmount": 0}]},
                label("Label", "", [0, 34], [740, 40], 26),
            ]},
            label("Message", "", [0, 150], [740, 64], 26, False, ACCENT),
            button("Start", "Descargar", [-140, 225], [240, 64], [call("@../..", "NightDownloadManager.PrepareNight")],
                   ACCENT, DARK),
            dict(button("Cancel", "Cancelar", [-140, 225], [240, 64],
                        [call("@../..", "NightDownloadManager.CancelNight")]), active=False),
            back_button("Close", "Cerrar", [140, 225], [240, 64], [call("@../..", "ShowHide.Hide")]),
        ]},
    ]}


def mobile_services():
    return {"name": "MobileServices", "components": [{"type": "MobileServicesManager"}]}


def game_services():
    return {"name": "GameServices", "components": [{"type": "GameServicesManager"}]}


for name, make in [("video_screen", video_screen), ("video_game_selection", game_selection),
                   ("video_instructions", instructions), ("video_night_download", night_download),
                   ("video_mobile_services", mobile_services),
                   ("video_game_services", game_services)]:
    with open(os.path.join(ROOT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(make(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", name)
