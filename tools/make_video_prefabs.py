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
MIN_FONT = 24  # nothing a player reads is smaller at 720p


def font_file(pattern):
    return subprocess.run(["fc-match", "-f", "%{file}", pattern], check=True, capture_output=True, text=True).stdout


# The faces the app finds through fontconfig, so widths measured here are the ones drawn.
FACES = {"display": font_file("League Spartan:bold"), "bold": font_file("DejaVu Sans:bold"),
         "body": font_file("DejaVu Sans")}


def text_width(text, size, face):
    return ImageFont.truetype(FACES[face], size).getlength(text)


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


def button(name, text, pos, size, on_click, color="#3a3d5c", text_color=TEXT, font=24, extra=None):
    components = [
        {"type": "Sprite", "spriteName": "button", "size": size, "color": color},
        {"type": "ClickArea"},
        {"type": "Button", "OnClick": on_click},
        {"type": "UILimitClickTime", "_chickInterval": 0.4},
    ] + (extra or [])
    # One line inside the button, shrunk to fit, never below the smallest readable size.
    while font > MIN_FONT and text_width(text, font, "bold") > size[0] - 16:
        font -= 1
    if text_width(text, font, "bold") > size[0] - 16:
        raise SystemExit(f"button {name} '{text}' needs a wider button than {size[0]} px")
    return {"name": name, "position": pos, "components": components, "children": [
        label("Label", text, [0, 0], [size[0] - 10, size[1] - 6], font, True, text_color, False)]}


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
    l = label("Status", "", pos, [width, 44], 24, True, "#ffffff")
    l["active"] = False
    return l


def loader(name, box):
    # Shown by the transition, the loader fades out and then plays the found challenge's video.
    # The scanner stays in the scene: it is hidden while the loader shows and the video plays.
    # Its tweens all end before the fade does: the player waits for every one of them.
    look = LOOK[box]
    colour, accent = look["colour"], look["accent"]
    burst = [{"type": "ScaleTween", "from": [0.2, 0.2, 1], "to": [2.4, 2.4, 1], "duration": 0.9, "method": "easeOut"},
             {"type": "AlphaTween", "from": 1, "to": 0, "duration": 0.9, "method": "easeIn"}]
    late = [{"type": "ScaleTween", "from": [0.2, 0.2, 1], "to": [3.2, 3.2, 1], "duration": 1.1, "delay": 0.15,
             "method": "easeOut"},
            {"type": "AlphaTween", "from": 0.8, "to": 0, "duration": 1.1, "delay": 0.15, "method": "easeIn"}]
    return {"name": name, "active": False, "components": [
        {"type": "Panel"},
        {"type": "SimpleEvent", "OnExecEnable": [call(SCANNER, "ShowHide.Hide")]},
        {"type": "AlphaTween", "from": 1, "to": 0, "duration": 0.6, "delay": 1.2, "method": "easeIn"},
        {"type": "TweenPlayer", "includeChildren": True, "resetOnPlay": True, "OnFinished": [
            call("@../..", "VideoPlayerManager.SetVideoDownloadAndPlay",
                 arg_from="@../..:VideoPlayerManager.codeQR"),
        ]},
    ], "children": [
        sprite("Backdrop", "bg_loader", [0, 0], [1280, 720], colour),
        sprite("Burst", "burst_ring", [0, -90], [360, 360], accent, burst),
        sprite("Wave", "burst_ring", [0, -90], [360, 360], "#ffffff", late),
        sprite("Badge", "circle", [0, -90], [250, 250], accent, [
            {"type": "ScaleTween", "from": [0.3, 0.3, 1], "to": [1, 1, 1], "duration": 0.45, "method": "easeOutBack"}]),
        sprite("Icon", look["icon"], [0, -90], [170, 170], colour, [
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
    # The transport shows once there is a video to play; its middle button says what it does next.
    play_label = "@./Controls/PlayPause/Label"
    controls = {"name": "Controls", "active": False, "position": [-150, 215], "components": [{"type": "ShowHide"}],
                "children": [
        button("Rwd10", "−10", [-250, 0], [100, 56], [call("@../..", "VideoPlayerManager.Rwd10")]),
        button("PlayPause", "Pausa", [-125, 0], [130, 56], [call("@../..", "VideoPlayerManager.ToogleVideoState")]),
        button("Fwd10", "+10", [0, 0], [100, 56], [call("@../..", "VideoPlayerManager.Fwd10")]),
        button("Stop", "Parar", [120, 0], [120, 56], [call("@../..", "VideoPlayerManager.StopVideo"),
                                                      call("@../PlayPause/Label", "Label.SetText", "Repetir")]),
        button("Share", "Compartir", [270, 0], [160, 56], [call("@../..", "VideoPlayerManager.SharePage")]),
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
    ], "children": [
        sprite("Backdrop", "bg_game", [0, 0], [1280, 720]),
        title("Name", "Escanea una caja o elige un juego", [-150, -300], [720, 56], 38, "#ffffff"),
        label("Type", "", [430, -300], [380, 40], 24, False, ACCENT),
        label("Description", "", [430, -120], [380, 260], 24, False, TEXT, True, "left"),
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
        # Over the video only: the timer and die buttons beside it stay usable for the challenge.
        {"name": "VideoError", "active": False, "position": [-150, -40], "components": [
            {"type": "Sprite", "spriteName": "button", "size": [640, 360], "color": "#1b1d2aee"}], "children": [
            title("Title", "No se pudo cargar el vídeo", [0, -80], [600, 56], 36, "#ffffff"),
            label("Detail", "", [0, -10], [580, 70], 24),
            button("Retry", "Reintentar", [0, 80], [220, 60], [call("@../..", "VideoPlayerManager.RetryVideo")],
                   ACCENT, DARK),
        ]},
        {"name": "Progress", "position": [-150, 155], "children": [
            {"name": "Back", "components": [{"type": "Sprite", "size": [640, 10], "color": "#3a3d5c"}]},
            {"name": "Fill", "components": [{"type": "Sprite", "size": [640, 10], "color": ACCENT, "fillAmount": 0}]},
        ]},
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
            {"type": "Label", "text": "Menú", "size": [130, 50], "fontSize": 26, "color": TEXT}]}]}


BOXES = [("QV24451MR3", "situacion"), ("QV28832MR3", "silaba"), ("QV53189MR3", "categoria"),
         ("QV87784MR3", "unatras")]
KINDS = [("timers", "Con tiempos"), ("notimer", "Sin tiempo"), ("dame3", "Dame 3"), ("empujon", "Empujón")]


def game_selection():
    rows = []
    for r, (code, box) in enumerate(BOXES):
        look = LOOK[box]
        colour = look["colour"]
        cells = [sprite("Badge", "circle", [-540, 0], [64, 64], look["accent"]),
                 sprite("Icon", look["icon"], [-540, 0], [44, 44], colour),
                 label("Box", look["title"], [-420, 0], [180, 60], 30, True, "#ffffff", False, "left", "display")]
        for c, (kind, text) in enumerate(KINDS):
            b = button(kind, text, [-230 + c * 192, 0], [186, 64],
                       [call(NAV, "UINavigationController.PopPanel"),
                        call("@.", "GameSelectionBtn.SelectRandomQRAndPlay", code)], colour, "#ffffff", 24)
            b["components"].insert(1, {"type": "ColorTween", "from": "#55555aff", "to": colour, "duration": 0.3})
            b["components"].append({"type": "GameSelectionBtn", "t_background": "@.", "videoType": kind})
            cells.append(b)
        rows.append({"name": "Box" + str(r), "position": [40, -150 + r * 95], "children": cells})
    return {"name": "PanelGames", "components": [{"type": "Panel"}], "children": [
        {"name": "Backdrop", "components": [{"type": "Sprite", "spriteName": "bg_game", "size": [1280, 720]},
                                            {"type": "ClickArea"}]},
        title("Title", "Elige la caja y el juego", [0, -290], [1000, 60], 48),
        *rows,
        back_button("Back", "Volver", [0, 290], [200, 56], [call(NAV, "UINavigationController.PopPanel")]),
    ]}


# Every box's video under its box's name; the games of the timer panel under theirs.
INSTRUCTIONS = [("Cómo jugar", "instructions%2Fcomo-jugar.mp4?v=1", "general")] + [
    (LOOK[box]["title"], "instructions%2Finstrucciones-" + box + ".mp4?v=1", box)
    for box in ("situacion", "silaba", "categoria", "unatras")] + [
    ("Dame 3", "instructions%2Fdame-3.mp4?v=1", "general")]


def instructions():
    rows = []
    for i, (name, url, box) in enumerate(INSTRUCTIONS):
        look = LOOK[box]
        rows.append({"name": "Item" + str(i), "position": [0, -200 + i * 76], "components": [
            {"type": "VideoInstructionBtn", "nameInstruction": name, "urlInstruction": url}], "children": [
            sprite("Icon", look["icon"], [-260, 0], [40, 40], look["accent"]),
            label("Title", name, [-135, 0], [190, 50], 24, True, TEXT, False, "left"),
            button("Here", "Ver", [15, 0], [90, 54], [call("@../", "VideoInstructionBtn.PlayOnInstructionPanel")]),
            button("OnScreen", "En pantalla", [160, 0], [176, 54],
                   [call(NAV, "UINavigationController.PopPanel"), call("@../", "VideoInstructionBtn.PlayInstruction")]),
        ]})
    # As on the video screen: the transport shows once a video plays here.
    play_label = "@./Controls/PlayPause/Label"
    controls = {"name": "Controls", "active": False, "position": [290, 215], "components": [{"type": "ShowHide"}],
                "children": [
        button("PlayPause", "Pausa", [-190, 0], [150, 56],
               [call("@../..", "VideoInstructionManager.ToogleVideoState")]),
        button("Stop", "Parar", [-30, 0], [140, 56], [call("@../..", "VideoInstructionManager.StopVideo"),
                                                      call("@../PlayPause/Label", "Label.SetText", "Repetir")]),
        button("Share", "Compartir", [135, 0], [160, 56], [call("@../..", "VideoInstructionManager.SharePage")]),
    ]}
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
        {"name": "List", "position": [-330, 0], "components": [
            {"type": "Panel"}, {"type": "AlphaTween", "from": 0.45, "to": 1, "duration": 0.3},
            {"type": "TweenPlayer", "includeChildren": True}], "children": rows},
        {"name": "Surface", "position": [290, -40], "components": [
            {"type": "Image", "size": [560, 315], "color": "#ffffff"},
            {"type": "NewVideoManager", "textureTarget": "@.", "typevideocall": "instruction",
             "statusLabel": "@./Status",
             "m_eventOnVideoFirstFrameReady": [call("@../List", "TweenPlayer.PlayReverse"),
                                               call("@../Controls", "ShowHide.Show"),
                                               call("@../Controls/PlayPause/Label", "Label.SetText", "Pausa")],
             "m_eventOnEnd": [call("@../List", "TweenPlayer.PlayForward"),
                              call("@../Controls/PlayPause/Label", "Label.SetText", "Repetir")]}],
         "children": [status_label([0, 130], 520)]},
        controls,
        back_button("Back", "Volver", [-380, 300], [200, 56],
                    [call("@../", "VideoInstructionManager.StopVideo"), call(NAV, "UINavigationController.PopPanel")]),
    ]}


NIGHT_BOXES = [("Situacion", LOOK["situacion"]["title"]), ("Silaba", LOOK["silaba"]["title"]),
               ("Categoria", LOOK["categoria"]["title"]), ("Unatras", LOOK["unatras"]["title"]),
               ("Instrucciones", "Instrucciones")]


def night_download():
    # The main menu's "Preparar la noche": the button opens the panel; the manager stays on the
    # outer object, so closing the panel does not stop the download.
    boxes = [label(n, t + ": …", [0, -140 + i * 40], [640, 38], 24, False, TEXT, False, "left")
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
               [call("@../", "ShowHide.Show"), call("@../", "NightDownloadManager.Refresh")], font=26),
        {"name": "Content", "active": False, "position": [0, -10], "components": [
            {"type": "Sprite", "spriteName": "button", "size": [760, 540], "color": "#1b1d2af4"},
            {"type": "ClickArea"}], "children": [
            title("Title", "Preparar la noche", [0, -230], [700, 56], 42),
            label("Intro", "Descarga todos los vídeos para jugar sin conexión.", [0, -186], [700, 36], 24),
            {"name": "Boxes", "position": [0, 0], "children": boxes},
            {"name": "Progress", "position": [0, 70], "children": [
                {"name": "Back", "components": [{"type": "Sprite", "size": [640, 16], "color": "#3a3d5c"}]},
                {"name": "Fill", "components": [{"type": "Sprite", "size": [640, 16], "color": ACCENT,
                                                 "fillAmount": 0}]},
                label("Label", "", [0, 30], [700, 34], 24),
            ]},
            label("Message", "", [0, 146], [700, 56], 24, False, ACCENT),
            button("Start", "Descargar", [-130, 215], [220, 58], [call("@../..", "NightDownloadManager.PrepareNight")],
                   ACCENT, DARK),
            dict(button("Cancel", "Cancelar", [-130, 215], [220, 58],
                        [call("@../..", "NightDownloadManager.CancelNight")]), active=False),
            back_button("Close", "Cerrar", [130, 215], [220, 58], [call("@../..", "ShowHide.Hide")]),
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
