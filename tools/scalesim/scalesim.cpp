// scale simulator
