class Deck: pass
class Linear: pass
def linear(): pass
def uniform(): pass
