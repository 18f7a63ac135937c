1 + 2
1.5 + 2.25
10 - 4 * 2
(10 - 4) * 2
7.0 / 2
1.0 / 3
-(5 - 8)
2 * -3
0.1 + 0.2
1e3 * 2
'ab' || 'cd'
'a' || 'b' || 'c'
1 = 1
1 = 2
1 < 2
2 <= 1
2 <= 2
3 > 2.5
3 >= 3.0
1 <> 1
1.0 = 1
'abc' = 'abc'
'abc' <> 'abd'
'abc' < 'abd'
'Abc' = 'abc'
'Abc' LIKE 'a%'
'abc' LIKE 'a_c'
'abc' LIKE 'A_C'
'abc' LIKE 'a%d'
'abc' LIKE '%'
'' LIKE '%'
'' LIKE '_'
'abc' LIKE 'abc_'
'a%c' LIKE 'a%'
'abc' LIKE 'a*c'
'a*c' LIKE 'a*c'
'abc' LIKE '[a]bc'
'abc' NOT LIKE 'b%'
'hello world' LIKE '%o w%'
2 BETWEEN 1 AND 3
5 BETWEEN 1 AND 3
0 BETWEEN 1 AND 3
3 BETWEEN 3 AND 3
5 NOT BETWEEN 1 AND 3
2 IN (1, 2, 3)
5 IN (1, 2, 3)
5 NOT IN (1, 2, 3)
'b' IN ('a', 'b')
2 IN (2.0)
NULL IS NULL
1 IS NULL
1 IS NOT NULL
NULL IS NOT NULL
TRUE AND FALSE
TRUE OR FALSE
NOT TRUE
NOT (1 = 2)
NULL AND FALSE
NULL AND TRUE
NULL OR TRUE
NULL OR FALSE
NOT NULL
(1 < 2) AND (3 > 2)
(1 > 2) OR (3 > 2) AND NOT (1 = 1)
1 + 2 * 3 - 4 / 8.0
NULL IS NOT DISTINCT FROM NULL
1 IS DISTINCT FROM 2
1 IS DISTINCT FROM NULL
