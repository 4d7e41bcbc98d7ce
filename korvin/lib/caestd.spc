LAST ACCESS: 1991-10-08,13:53:39 CAESTD 1.0                                     
 6 33                                                                           
EDGE 31                                                                         
PAL20R4 23                                                                      
PLA8X4 15                                                                       
RESISTOR 7                                                                      
%RESISTOR                                                                       
caestd  1 1 2                                                                   
R , E                                                                           
Resistance (ohm, K or M)                                                        
10K                                                                             
S ,                                                                             
Tolerance                                                                       
5%                                                                              
%PLA8X4                                                                         
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
pla8x4.cnt                                                                      
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
TALVEK                                                                          
%PAL20R4                                                                        
caestd  1 1 2                                                                   
F , E                                                                           
Content file                                                                    
pal20r4.jed                                                                     
S ,                                                                             
Data type (TALVEK, PALASM or JEDEC)                                             
JEDEC                                                                           
%EDGE                                                                           
caestd  1 1 0                                                                   
%&                                                                              
