from common import *

menu = {"scene": "Menu", "buildIndex": 0, "objects": [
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
    obj("LoadingCanvas", [comp("Canvas", sortingOrder=5), rect(0, 0, 1280, 720)], [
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
