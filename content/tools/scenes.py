from common import *


# The ad sequencer and the configuration reader: kept across scene loads (a later copy of the
# menu removes its own). The native-ad panel lives under it so it survives with it.
NP = "AdsManager/NativeAdCanvas/NativePanel"
ads_manager = obj("AdsManager", [
    comp("AdsSequence", AdmobNativepnl=NP),
    comp("Reader"),
    comp("LoadRewarded"),
    comp("ChartboostInit"),
], [
    obj("NativeAdCanvas", [comp("Canvas", sortingOrder=20, referenceResolution=[1280, 720, 0])], [
        # In the bottom-right corner, the screens' free right-hand column, clear of the menu's and
        # the outcome windows' buttons at any screen shape. Its two buttons are a fingertip big
        # (84 units); the close key sits on top of the card's corner, off the ad itself. The card
        # and its key are a part of the ad like the others: nothing shows until an ad fills it.
        obj("NativePanel", [rect(-130, 170, 240, 300, (1, 0)),
                            comp("AdmobNativeAd", Heading=NP + "/Heading", image=NP + "/Image", Body=NP + "/Body",
                                 Logo=NP + "/Logo", CallToAction=NP + "/CallToAction", Backing=NP + "/Backing")], [
            obj("Backing", [fill(), comp("Image", color=[0.1, 0.1, 0.14, 0.9])], [
                obj("CloseButton", [rect(-42, 42, 84, 84, (1, 1)), comp("Image", color=[0.1, 0.1, 0.14, 0.9]),
                                    comp("Button"), comp("DestroyNativeBanner")],
                    [obj("Label", [rect(0, 0, 84, 84), text("x", 36)])]),
            ], active=False),
            obj("Heading", [rect(15, 115, 150, 40), text("", 20)]),
            obj("Logo", [rect(-90, 115, 44, 44), comp("RawImage")]),
            obj("Image", [rect(0, 55, 224, 63), comp("RawImage")]),
            obj("Body", [rect(0, -5, 224, 44), text("", 15)]),
            obj("CallToAction", [rect(0, -95, 200, 84), comp("Image", color=[0.2, 0.7, 0.3, 1]), comp("Button")],
                [obj("Label", [rect(0, 0, 200, 84), text("", 24)])]),
        ], active=False),
    ]),
])

menu = {"scene": "Menu", "buildIndex": 0, "objects": [
    ads_manager,
    obj("Initializer", [comp("Initializer", uiPrefab="template:MainParent")]),
    obj("MenuCamera", [comp("Camera", fieldOfView=50, background=[0.55, 0.75, 0.95, 1])],
        tag="MainCamera", pos=[0, 4, -10], rot=[15, 0, 0]),
    obj("Backdrop", [], [
        obj("Ground", [comp("Renderer", shape="Plane", size=[40, 0, 40], color=[0.35, 0.6, 0.3, 1])]),
        obj("SchoolFront", [comp("Renderer", size=[16, 6, 4], color=[0.85, 0.55, 0.4, 1])], pos=[0, 3, 8]),
        obj("Door", [comp("Renderer", size=[2, 3, 0.2], color=[0.4, 0.25, 0.15, 1])], pos=[0, 1.5, 5.9]),
        obj("Flag", [comp("Renderer", size=[0.1, 5, 0.1], color=[0.8, 0.8, 0.8, 1])], pos=[-6, 2.5, 4]),
    ]),
]}
write(CONTENT + "/scenes/Menu.json", menu)

loading = {"scene": "Loading", "buildIndex": 1, "objects": [
    obj("LoadingCamera", [comp("Camera", background=[0.05, 0.05, 0.1, 1])], tag="MainCamera"),
    obj("LoadingCanvas", [comp("Canvas", sortingOrder=5, referenceResolution=[1280, 720, 0]), rect(0, 0, 1280, 720)], [
        obj("Bar", [rect(0, -200, 800, 30), comp("Image", type="Filled", color=[1, 1, 1, 1]),
                    comp("Loading", speed=0.8, text="LoadingCanvas/Percent", textNormal="LoadingCanvas/Status",
                         levelToLoad="School", oldColor=[1, 1, 1, 1])]),
        obj("Percent", [rect(0, -250, 200, 40), text("0%", 28)]),
        obj("Status", [rect(0, -150, 400, 40), text("Loading...", 28)]),
        obj("Tip", [rect(0, 100, 900, 60), text("Homework first, then the fun.", 30)],
            [], ),
    ]),
]}
write(CONTENT + "/scenes/Loading.json", loading)
