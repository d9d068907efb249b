# Pictures embedded in cofferly_gui.
