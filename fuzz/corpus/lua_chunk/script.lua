local t = {1, 2, x = "y"}
function f(a, ...) return #t + a end
for i = 1, 3 do t[i] = f(i) end
if t.x == "y" then x = [[long
string]] end
