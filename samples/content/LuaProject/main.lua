print("hello from the sample game")
